// Overwriting memory that held a secret (a password, a key, a decrypted
// page) before it is freed or reused. Plain header code with no platform
// dependency: the codec uses it in the native build as well.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

// Sets n bytes at p to zero. The stores are an ordinary memset, followed by
// a compiler barrier that claims to read all memory through p, so the
// compiler cannot drop them as dead even when the memory is freed right
// after (a byte loop through a volatile pointer would do the same at many
// times the cost, and the engine's allocator wipes every block it frees).
inline void SecureWipe(void* p, std::size_t n) {
  std::memset(p, 0, n);
#if defined(__GNUC__) || defined(__clang__)
  __asm__ __volatile__("" : : "r"(p) : "memory");
#else
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = 0;
#endif
}

// Overwrites the whole buffer of a text (also what earlier, longer contents
// left beyond its end) and empties it.
inline void WipeString(std::string& text) {
  text.resize(text.capacity());
  SecureWipe(&text[0], text.size());
  text.clear();
}

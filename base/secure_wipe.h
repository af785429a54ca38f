// Overwriting memory that held a secret (a password, a key, a decrypted
// page) before it is freed or reused. Plain header code with no platform
// dependency: the codec, the store and the window layer all use it.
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

// The one wipe of a text, whatever its character type: overwrites the first
// `used` characters of its buffer (never fewer than it holds, never more
// than its capacity) and empties it. The buffer stays allocated.
template <class Char>
void WipeString(std::basic_string<Char>& text, std::size_t used) {
  if (used > text.capacity()) used = text.capacity();
  if (used < text.size()) used = text.size();
  // Within its capacity the buffer is not reallocated.
  text.resize(used);
  if (used > 0) SecureWipe(&text[0], used * sizeof(Char));
  text.clear();
}

// The same over the whole buffer, also what earlier, longer contents left
// beyond the text's end: for a text whose earlier uses are not known.
template <class Char>
void WipeString(std::basic_string<Char>& text) {
  WipeString(text, text.capacity());
}

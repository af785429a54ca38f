// Overwriting memory that held a secret (a password, a key, a decrypted
// page) before it is freed or reused. Plain header code with no platform
// dependency: the codec uses it in the native build as well.
#pragma once

#include <cstddef>

// Sets n bytes at p to zero through a volatile pointer, so the compiler
// cannot drop the stores as dead even when the memory is freed right after.
inline void SecureWipe(void* p, std::size_t n) {
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(p);
  while (n--) *bytes++ = 0;
}

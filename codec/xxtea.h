// XXTEA, the Corrected Block TEA (Wheeler and Needham, 1998): one variable
// length block of 32-bit words under a 128-bit key.
#pragma once

#include <cstdint>

// Codes words[0..|n|-1] in place with the four key words: n > 1 encrypts,
// n < -1 decrypts. Any other n changes nothing and returns 1; otherwise 0.
int xxteaCode(std::uint32_t* words, int n, const std::uint32_t key[4]);

// XXTEA (Corrected Block TEA, Wheeler and Needham 1998) in its reference form:
// one block of n 32-bit words, 6 + 52/n cycles, every cycle mixing each word
// with both of its neighbours (the block wraps round) and one key word.
#include "codec/xxtea.h"

#include <climits>
#include <cstddef>

namespace {

using u32 = std::uint32_t;

constexpr u32 kDelta = 0x9E3779B9;

// The reference MX function: left neighbour z, right neighbour y, the cycle's
// running sum, and the key word chosen for this position.
u32 mix(u32 y, u32 z, u32 sum, u32 keyWord) {
  return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (keyWord ^ z));
}

u32 keyWordFor(const u32 key[4], std::size_t p, u32 sum) { return key[(p & 3) ^ ((sum >> 2) & 3)]; }

void encryptBlock(u32* v, std::size_t n, const u32 key[4]) {
  const u32 rounds = 6 + 52 / static_cast<u32>(n);
  u32 sum = 0;
  for (u32 cycle = 0; cycle < rounds; ++cycle) {
    sum += kDelta;
    for (std::size_t p = 0; p < n; ++p) {
      const u32 left = v[p == 0 ? n - 1 : p - 1];
      const u32 right = v[p + 1 == n ? 0 : p + 1];
      v[p] += mix(right, left, sum, keyWordFor(key, p, sum));
    }
  }
}

// Undoes encryptBlock: cycles in reverse order, words from last to first.
void decryptBlock(u32* v, std::size_t n, const u32 key[4]) {
  const u32 rounds = 6 + 52 / static_cast<u32>(n);
  u32 sum = rounds * kDelta;  // wraps mod 2^32, as the encryption's sum did
  for (u32 cycle = 0; cycle < rounds; ++cycle) {
    for (std::size_t p = n; p-- > 0;) {
      const u32 left = v[p == 0 ? n - 1 : p - 1];
      const u32 right = v[p + 1 == n ? 0 : p + 1];
      v[p] -= mix(right, left, sum, keyWordFor(key, p, sum));
    }
    sum -= kDelta;
  }
}

}  // namespace

int xxteaCode(std::uint32_t* words, int n, const std::uint32_t key[4]) {
  if (n > 1) {
    encryptBlock(words, static_cast<std::size_t>(n), key);
    return 0;
  }
  // INT_MIN has no positive counterpart in an int, so it is no block size.
  if (n < -1 && n != INT_MIN) {
    decryptBlock(words, static_cast<std::size_t>(-n), key);
    return 0;
  }
  return 1;
}

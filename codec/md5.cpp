// MD5 message digest (RFC 1321), written for byte streams: words are read and
// written little-endian byte by byte, so the result does not depend on the host.
#include "codec/md5.h"
#include "base/secure_wipe.h"

#include <cstdint>
#include <cstring>

namespace {

using u32 = std::uint32_t;

// Per-step left-rotation amounts, four per round (RFC 1321, 3.4).
constexpr unsigned kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// T[i] = floor(2^32 * |sin(i + 1)|), the sine table of RFC 1321, 3.4.
constexpr u32 kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

u32 rotateLeft(u32 x, unsigned s) { return (x << s) | (x >> (32 - s)); }  // s is 4..23, never 0

u32 loadLittleEndian(const unsigned char* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

void storeLittleEndian(u32 x, unsigned char* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(x >> (8 * i));
}

// Folds one 64-byte block into the chaining state.
void compressBlock(u32 state[4], const unsigned char block[64]) {
  u32 x[16];
  for (int i = 0; i < 16; ++i) x[i] = loadLittleEndian(block + 4 * i);

  u32 a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    u32 f;
    int k;
    switch (round) {
      case 0:
        f = (b & c) | (~b & d);
        k = i;
        break;
      case 1:
        f = (b & d) | (c & ~d);
        k = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        k = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        k = (7 * i) % 16;
        break;
    }
    const u32 next = b + rotateLeft(a + f + x[k] + kSine[i], kShift[round][i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  SecureWipe(x, sizeof x);  // the words of a block of the key bytes
}

}  // namespace

void md5Digest(const void* data, std::size_t size, unsigned char digest[kMd5DigestSize]) {
  u32 state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  const auto* bytes = static_cast<const unsigned char*>(data);

  std::size_t offset = 0;
  for (; size - offset >= 64; offset += 64) compressBlock(state, bytes + offset);

  // Tail: the remaining bytes, a 0x80 marker, zeros, then the bit length
  // (mod 2^64) little-endian in the last 8 bytes; one or two blocks.
  unsigned char tail[128] = {};
  const std::size_t rest = size - offset;
  if (rest > 0) std::memcpy(tail, bytes + offset, rest);
  tail[rest] = 0x80;
  const std::size_t tailSize = rest < 56 ? 64 : 128;
  const std::uint64_t bitLength = static_cast<std::uint64_t>(size) * 8u;
  for (std::size_t i = 0; i < 8; ++i) tail[tailSize - 8 + i] = static_cast<unsigned char>(bitLength >> (8 * i));
  for (std::size_t i = 0; i < tailSize; i += 64) compressBlock(state, tail + i);

  for (int i = 0; i < 4; ++i) storeLittleEndian(state[i], digest + 4 * i);
  // The digest is the key: nothing it was made from stays behind.
  SecureWipe(tail, sizeof tail);
  SecureWipe(state, sizeof state);
}

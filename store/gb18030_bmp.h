// GB18030's four-byte characters within the BMP, decoded without the
// platform: Windows has them in code page 54936, Wine does not.
#pragma once

// The four-byte codes 81 30 81 30 to 84 31 A4 39, numbered from 0.
constexpr unsigned long kGb18030BmpCodeCount = 39420;

// The number of a four-byte code (each byte within its range: 81-FE,
// 30-39, 81-FE, 30-39).
inline unsigned long Gb18030FourByteNumber(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3) {
  return (((b0 - 0x81ul) * 10 + (b1 - 0x30ul)) * 126 + (b2 - 0x81ul)) * 10 + (b3 - 0x30ul);
}

// The BMP code point of four-byte code number n, 0 where it has none (n
// beyond the BMP's codes among them).
unsigned long Gb18030BmpCodePoint(unsigned long n);

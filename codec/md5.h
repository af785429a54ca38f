// MD5 message digest (RFC 1321). Used only to turn the login password's
// bytes into the 128-bit page key.
#pragma once

#include <cstddef>

constexpr std::size_t kMd5DigestSize = 16;

// Writes the 16-byte MD5 digest of data[0..size-1] into digest.
void md5Digest(const void* data, std::size_t size, unsigned char digest[kMd5DigestSize]);

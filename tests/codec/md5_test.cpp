// Known-answer tests for md5Digest.
#include "codec/md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string md5Hex(const std::string& message) {
  unsigned char digest[kMd5DigestSize];
  md5Digest(message.data(), message.size(), digest);
  std::string hex;
  char byte[3];
  for (unsigned char b : digest) {
    std::snprintf(byte, sizeof byte, "%02x", b);
    hex += byte;
  }
  return hex;
}

struct Md5Case {
  const char* name;
  std::string message;
  const char* digest;
};

// The test suite of RFC 1321, appendix A.5. Between them the lengths (0 to 80
// bytes) reach both padding layouts: tail in the last block (< 56 bytes left)
// and tail spilling into an extra block (62 bytes), and a full block before it.
const Md5Case kRfc1321Suite[] = {
    {"Empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
    {"A", "a", "0cc175b9c0f1b6a831c399e269772661"},
    {"Abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"MessageDigest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"Alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"AlphaNumeric", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"EightyDigits", "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

// NESSIE MD5 test vectors, set 1
// (https://www.cosic.esat.kuleuven.be/nessie/testvectors/hash/md5/Md5-128.unverified.test-vectors).
// Vector #5 is 56 bytes, the shortest message whose length field no longer fits
// in its last block; #8 is long and a multiple of 64 bytes, so the padding
// fills a block of its own.
const Md5Case kNessieSet1[] = {
    {"Vector5_56Bytes", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a"},
    {"Vector8_MillionA", std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
};

class Md5KnownAnswer : public ::testing::TestWithParam<Md5Case> {};

TEST_P(Md5KnownAnswer, MatchesPublishedDigest) { EXPECT_EQ(md5Hex(GetParam().message), GetParam().digest); }

void PrintTo(const Md5Case& c, std::ostream* out) { *out << c.name; }

std::string caseName(const ::testing::TestParamInfo<Md5Case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Rfc1321AppendixA5, Md5KnownAnswer, ::testing::ValuesIn(kRfc1321Suite), caseName);
INSTANTIATE_TEST_SUITE_P(NessieSet1, Md5KnownAnswer, ::testing::ValuesIn(kNessieSet1), caseName);

}  // namespace

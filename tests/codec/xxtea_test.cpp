// Known-answer and behaviour tests for xxteaCode.
#include "codec/xxtea.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::uint32_t>;

// How a vector's hex strings map onto 32-bit words.
enum class Layout {
  LittleEndianBytes,  // a byte string; each 4 bytes are one word, least significant byte first
  WordValues,         // each 8 hex digits are one word's value, most significant digit first
};

Words parseWords(const std::string& hex, Layout layout) {
  Words words(hex.size() / 8);
  for (std::size_t i = 0; i < words.size(); ++i) {
    for (std::size_t j = 0; j < 4; ++j) {
      const auto byte = static_cast<std::uint32_t>(std::stoul(hex.substr(8 * i + 2 * j, 2), nullptr, 16));
      const std::size_t shift = layout == Layout::LittleEndianBytes ? 8 * j : 24 - 8 * j;
      words[i] |= byte << shift;
    }
  }
  return words;
}

struct XxteaCase {
  const char* name;
  Layout layout;
  const char* key;
  const char* plaintext;
  const char* ciphertext;
};

constexpr Layout kBytes = Layout::LittleEndianBytes;
constexpr Layout kWords = Layout::WordValues;

const XxteaCase kPublishedVectors[] = {
    // "XXTEA test vectors", crypt.co.za, June 2007 (http://www.crypt.co.za/post/27),
    // as shipped in the Perl module Crypt::XXTEA (t/test-vectors.t). Published as
    // byte strings: key, plaintext and ciphertext are read as little-endian words.
    {"CryptCoZa_2w_ZeroKeyZeroText", kBytes, "00000000000000000000000000000000", "0000000000000000",
     "ab043705808c5d57"},
    {"CryptCoZa_2w_ZeroText", kBytes, "0102040810204080fffefcf8f0e0c080", "0000000000000000", "d1e78be2c746728a"},
    {"CryptCoZa_2w_OnesText", kBytes, "9e3779b99b9773e9b979379e6b695156", "ffffffffffffffff", "67ed0ea8e8973fc5"},
    {"CryptCoZa_2w_Mixed", kBytes, "0102040810204080fffefcf8f0e0c080", "fffefcf8f0e0c080", "8c3707c01c7fccc4"},
    {"CryptCoZa_3w_OnesKey", kBytes, "ffffffffffffffffffffffffffffffff", "157c13a850ba5e57306d7791",
     "b2601cefb078b772abccba6a"},
    {"CryptCoZa_3w", kBytes, "9e3779b99b9773e9b979379e6b695156", "157c13a850ba5e57306d7791",
     "579016d143ed6247ac6710dd"},
    {"CryptCoZa_4w_AaKey", kBytes, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "0102040810204080fffefcf8f0e0c080",
     "c0a19f06ebb0d63925aa27f74cc6b2d0"},
    {"CryptCoZa_4w", kBytes, "9e3779b99b9773e9b979379e6b695156", "0102040810204080fffefcf8f0e0c080",
     "01b815fd2e4894d13555da434c9d868a"},
    {"CryptCoZa_5w", kBytes, "0102040810204080fffefcf8f0e0c080", "157c13a850ba5e57306d77916fa2c37be1949616",
     "51f0ffeb46012a245e0c6c4fa097db27caec698d"},
    {"CryptCoZa_6w", kBytes, "9e3779b99b9773e9b979379e6b695156", "690342f45054a708c475c91db77761bc01b815fd2e4894d1",
     "759e5b212ee58be734d610248e1daa1c9d0647d428b4f95a"},
    {"CryptCoZa_7w", kBytes, "9e3779b99b9773e9b979379e6b695156",
     "3555da434c9d868a1431e73e73372fc0688e09ce11d00b6fd936a764",
     "8e63ae7d8a119566990eb756f16abf94ff87359803ca12fbaa03fdfb"},
    {"CryptCoZa_8w", kBytes, "0102040810204080fffefcf8f0e0c080",
     "db9af3c96e36a30c643c6e97f4d75b7a4b51a40e9d8759e581e3c40b341b4436",
     "5ef1b6e010a2227ba337374b59beffc5263503054745fb513000641e2c7dd107"},

    // Vectors credited to TeaCrypt (Logan J. Drews), as shipped in the libgim
    // library's tests (test/crypto/xxtea.cpp). Published as word values.
    {"TeaCrypt_2w_ZeroKey", kWords, "00000000000000000000000000000000", "0102030405060708", "e69119100c35dcda"},
    {"TeaCrypt_2w", kWords, "00112233445566778899aabbccddeeff", "0102030405060708", "961d49fc61ff12d6"},
    {"TeaCrypt_2w_Counting", kWords, "00112233445566778899aabbccddeeff", "0123456789abcdef", "34354989dd7d1a7a"},
    {"TeaCrypt_3w_ZeroKeyZeroText", kWords, "00000000000000000000000000000000", "000000000000000000000000",
     "5e3cd3f0e109e3ce79d7c945"},
    {"TeaCrypt_3w_ZeroKey", kWords, "00000000000000000000000000000000", "000102030405060708090a0b",
     "5a545aac684eb2cb3e1b8aa0"},
    {"TeaCrypt_3w", kWords, "00112233445566778899aabbccddeeff", "000102030405060708090a0b", "2e77ccec674f5149a0e56496"},
    {"TeaCrypt_3w_Counting", kWords, "00112233445566778899aabbccddeeff", "0123456789abcdef01234567",
     "ebc5dd46be0fee71c6bf7193"},
    {"TeaCrypt_4w_ZeroKeyZeroText", kWords, "00000000000000000000000000000000", "00000000000000000000000000000000",
     "e6c8d5ff070fb6e498a534f7ac03e399"},
    {"TeaCrypt_4w_ZeroKey", kWords, "00000000000000000000000000000000", "000102030405060708090a0b0c0d0e0f",
     "af5cfb0eae73552b1d968a9f5cb94509"},
    {"TeaCrypt_4w", kWords, "00112233445566778899aabbccddeeff", "000102030405060708090a0b0c0d0e0f",
     "3ea0e16c9969535ae4796d50f217eeea"},
    {"TeaCrypt_4w_Counting", kWords, "00112233445566778899aabbccddeeff", "0123456789abcdef0123456789abcdef",
     "2b4ab1a40e487b6d9a3aacc7e4132216"},
};

class XxteaKnownAnswer : public ::testing::TestWithParam<XxteaCase> {};

// Encrypts with n = |block| and decrypts with n = -|block|; a sentinel word
// after the block must survive both.
TEST_P(XxteaKnownAnswer, EncryptsAndDecrypts) {
  const XxteaCase& c = GetParam();
  const Words key = parseWords(c.key, c.layout);
  const Words plaintext = parseWords(c.plaintext, c.layout);
  const Words ciphertext = parseWords(c.ciphertext, c.layout);
  ASSERT_EQ(key.size(), 4u);
  ASSERT_EQ(plaintext.size(), ciphertext.size());
  const int n = static_cast<int>(plaintext.size());
  constexpr std::uint32_t kSentinel = 0xA5A5A5A5;

  Words buffer = plaintext;
  buffer.push_back(kSentinel);
  EXPECT_EQ(xxteaCode(buffer.data(), n, key.data()), 0);
  EXPECT_EQ(Words(buffer.begin(), buffer.end() - 1), ciphertext);

  EXPECT_EQ(xxteaCode(buffer.data(), -n, key.data()), 0);
  EXPECT_EQ(Words(buffer.begin(), buffer.end() - 1), plaintext);
  EXPECT_EQ(buffer.back(), kSentinel);
}

void PrintTo(const XxteaCase& c, std::ostream* out) { *out << c.name; }

std::string caseName(const ::testing::TestParamInfo<XxteaCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Published, XxteaKnownAnswer, ::testing::ValuesIn(kPublishedVectors), caseName);

const std::uint32_t kTestKey[4] = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};

// A 1024-byte page (256 words, the fewest cycles: 6) is changed by encryption
// and restored exactly by decryption.
TEST(XxteaBlock, PageRoundTrip) {
  Words page(256);
  for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<std::uint32_t>(i * 0x9E3779B1u + 7);
  const Words original = page;

  ASSERT_EQ(xxteaCode(page.data(), 256, kTestKey), 0);
  EXPECT_NE(page, original);
  ASSERT_EQ(xxteaCode(page.data(), -256, kTestKey), 0);
  EXPECT_EQ(page, original);
}

// Sizes that are no block leave the words alone and report 1. INT_MIN has no
// positive counterpart, so it is no block size either.
TEST(XxteaBlock, NonBlockSizesChangeNothing) {
  for (int n : {0, 1, -1, INT_MIN}) {
    SCOPED_TRACE(n);
    Words words = {0x11111111, 0x22222222, 0x33333333};
    const Words original = words;
    EXPECT_EQ(xxteaCode(words.data(), n, kTestKey), 1);
    EXPECT_EQ(words, original);
  }
}

}  // namespace

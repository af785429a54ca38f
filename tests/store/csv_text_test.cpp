// The bytes of a CSV file as text: each encoding a writer may choose, and
// bytes that are no text at all.
#include "store/csv_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The words of the fixtures, in UTF-8 as the store keeps them.
const std::string kText = "name,url,username,password,note\r\n微博,,张三,密码𠀀é,\r\n";

// The same text in UTF-16, as the compiler encodes it, in either byte order.
std::string Utf16Bytes(const std::u16string& text, bool bigEndian) {
  std::string bytes;
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}
const std::u16string kText16 = u"name,url,username,password,note\r\n微博,,张三,密码𠀀é,\r\n";

// kText in GB18030, as iconv -f UTF-8 -t GB18030 writes it: 微博 CEA2 B2A9,
// 张三 D5C5 C8FD, 密码 C3DC C2EB, U+20000 in four bytes 95328236, é A8A6.
const std::string kGb18030 =
    "name,url,username,password,note\r\n"
    "\xce\xa2\xb2\xa9,,\xd5\xc5\xc8\xfd,\xc3\xdc\xc2\xeb\x95\x32\x82\x36\xa8\xa6,\r\n";

struct DecodeCase {
  const char* name;
  std::string bytes;
  bool text;             // whether the bytes are taken as text
  std::string expected;  // the text, when they are
  CsvEncoding encoding;
};

void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesTheTextInUtf8OrRefusesBytesThatAreNone) {
  const DecodeCase& c = GetParam();
  SecretBytes text;
  text.Append("left over", 9);
  CsvEncoding encoding = CsvEncoding::kUtf8;
  EXPECT_EQ(c.text, DecodeCsvBytes(c.bytes.data(), c.bytes.size(), &text, &encoding));
  EXPECT_EQ(c.expected, text.str());
  if (c.text) {
    EXPECT_EQ(c.encoding, encoding);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, DecodeTest,
    ::testing::Values(
        DecodeCase{"Utf8", kText, true, kText, CsvEncoding::kUtf8},
        DecodeCase{"Utf8WithMark", "\xEF\xBB\xBF" + kText, true, kText, CsvEncoding::kUtf8Bom},
        DecodeCase{"Utf16LittleEndian", "\xFF\xFE" + Utf16Bytes(kText16, false), true, kText, CsvEncoding::kUtf16Le},
        DecodeCase{"Utf16BigEndian", "\xFE\xFF" + Utf16Bytes(kText16, true), true, kText, CsvEncoding::kUtf16Be},
        DecodeCase{"Gb18030", kGb18030, true, kText, CsvEncoding::kGb18030},
        DecodeCase{"Empty", "", true, "", CsvEncoding::kUtf8},
        DecodeCase{"OnlyTheMark", "\xEF\xBB\xBF", true, "", CsvEncoding::kUtf8Bom},
        // Not text at all.
        DecodeCase{"NulInEightBitBytes", std::string("name,\0x", 7), false, "", CsvEncoding::kUtf8},
        DecodeCase{"NulAfterTheUtf8Mark",
                   std::string("\xEF\xBB\xBF"
                               "a\0b",
                               6),
                   false, "", CsvEncoding::kUtf8Bom},
        DecodeCase{"BrokenUtf8AfterTheMark",
                   "\xEF\xBB\xBF"
                   "a\xC3",
                   false, "", CsvEncoding::kUtf8Bom},
        DecodeCase{"OddUtf16Length",
                   "\xFF\xFE"
                   "a\0b",
                   false, "", CsvEncoding::kUtf16Le},
        DecodeCase{"UnpairedSurrogate", "\xFF\xFE" + Utf16Bytes(u"a", false) + std::string("\x00\xDC", 2), false, "",
                   CsvEncoding::kUtf16Le},
        DecodeCase{"HighSurrogateAtTheEnd", "\xFE\xFF" + Utf16Bytes(u"a", true) + std::string("\xD8\x00", 2), false, "",
                   CsvEncoding::kUtf16Be},
        DecodeCase{"NulCharacterInUtf16", "\xFF\xFE" + Utf16Bytes(std::u16string(u"a\0b", 3), false), false, "",
                   CsvEncoding::kUtf16Le},
        DecodeCase{"NoGb18030LeadByte", "name\xFF", false, "", CsvEncoding::kGb18030},
        DecodeCase{"Gb18030CutShort", "name,\xce\xa2\xb2", false, "", CsvEncoding::kGb18030}),
    [](const auto& info) { return std::string(info.param.name); });

struct Utf8Case {
  const char* name;
  std::string bytes;
  bool valid;
};

TEST(Utf8Test, TakesOnlyWellFormedUtf8) {
  const Utf8Case cases[] = {
      {"Ascii", "abc", true},
      {"AllLengths", "é竹𠀀", true},
      {"Overlong", "\xC0\x80", false},
      {"OverlongThreeBytes", "\xE0\x80\xAF", false},
      {"Surrogate", "\xED\xA0\x80", false},
      {"AboveTheLast", "\xF4\x90\x80\x80", false},
      {"CutShort", "\xE7\xAB", false},
      {"StrayContinuation", "a\x80", false},
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(c.valid, IsValidUtf8(c.bytes.data(), c.bytes.size())) << c.name;
}

TEST(Utf8Test, CountsUtf16CodeUnits) {
  EXPECT_EQ(0u, Utf16Length(""));
  EXPECT_EQ(3u, Utf16Length("abc"));
  EXPECT_EQ(2u, Utf16Length("竹影"));
  EXPECT_EQ(2u, Utf16Length("𠀀"));
  EXPECT_EQ(4u, Utf16Length("é𠀀a"));
}

}  // namespace

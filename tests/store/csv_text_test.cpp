// The bytes of a CSV file as text: each encoding a writer may choose, and
// bytes that are no text at all.
#include "store/csv_text.h"
#include "store/gb18030_bmp.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <iconv.h>
#endif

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

// GB18030's four-byte characters within the BMP, as iconv -t GB18030
// writes them: ä 81308A31, þ 81308B36, 汉 BABA (two bytes), Ђ 8130D135,
// Ⅺ A2FB, ﹫ A988, and U+FEFF 84319533 inside a field.
const std::string kGb18030FourBytes =
    "name,username,password\r\n"
    "\x81\x30\x8a\x31,\x81\x30\x8b\x36\xba\xba,\x81\x30\xd1\x35\xa2\xfb\xa9\x88\x84\x31\x95\x33\r\n";
const std::string kFourBytesText = "name,username,password\r\nä,þ汉,ЂⅪ﹫\xEF\xBB\xBF\r\n";

// A UTF-8 export with one Latin-1 byte that a spreadsheet wrote into it.
const std::string kStrayLatin1 =
    "name,url,username,password\r\n邮箱,,张三,密码abc123\r\n\"两\r\n行\",,u,p\xe4ssword\r\n";

struct DecodeCase {
  const char* name;
  std::string bytes;
  bool text;             // whether the bytes are taken as text
  std::string expected;  // the text, when they are
  CsvEncoding encoding;
  CsvProblem problem = {};  // why they are not
};

void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesTheTextInUtf8OrRefusesBytesThatAreNone) {
  const DecodeCase& c = GetParam();
  SecretBytes text;
  text.Append("left over", 9);
  CsvEncoding encoding = CsvEncoding::kUtf8;
  const CsvProblem problem = DecodeCsvText(c.bytes.data(), c.bytes.size(), &text, &encoding);
  EXPECT_EQ(c.text, problem.ok());
  EXPECT_EQ(c.expected, text.str());
  if (!c.text) {
    EXPECT_EQ(c.problem.error, problem.error);
    EXPECT_EQ(c.problem.line, problem.line);
  }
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
        DecodeCase{"Gb18030FourByteCharactersInTheBmp", kGb18030FourBytes, true, kFourBytesText, CsvEncoding::kGb18030},
        // 学生,小明: D1A7 and D0A1 are two-byte UTF-8 as well, the rest is not.
        DecodeCase{"Gb18030WithPairsThatLookLikeUtf8", "\xd1\xa7\xc9\xfa,\xd0\xa1\xc3\xf7", true, "学生,小明",
                   CsvEncoding::kGb18030},
        // 学校 is D1A7 D0A3, all of it UTF-8 too: read as such (the question shows it).
        DecodeCase{"Gb18030ThatIsUtf8Too", "\xd1\xa7\xd0\xa3", true, "ѧУ", CsvEncoding::kUtf8},
        DecodeCase{"DoubledUtf8Mark", "\xEF\xBB\xBF\xEF\xBB\xBF" + kText, true, kText, CsvEncoding::kUtf8Bom},
        DecodeCase{"DoubledUtf16Mark", "\xFF\xFE\xFF\xFE" + Utf16Bytes(kText16, false), true, kText,
                   CsvEncoding::kUtf16Le},
        DecodeCase{"Gb18030Mark", "\x84\x31\x95\x33" + kGb18030, true, kText, CsvEncoding::kGb18030},
        DecodeCase{"Empty", "", true, "", CsvEncoding::kUtf8},
        DecodeCase{"OnlyTheMark", "\xEF\xBB\xBF", true, "", CsvEncoding::kUtf8Bom},
        // Not text at all.
        DecodeCase{
            "NulInEightBitBytes", std::string("name,\0x", 7), false, "", CsvEncoding::kUtf8, {CsvError::kNotText, 0}},
        DecodeCase{"NulAfterTheUtf8Mark",
                   std::string("\xEF\xBB\xBF"
                               "a\0b",
                               6),
                   false,
                   "",
                   CsvEncoding::kUtf8Bom,
                   {CsvError::kNotText, 0}},
        DecodeCase{"BrokenUtf8AfterTheMark",
                   "\xEF\xBB\xBF"
                   "a\r\n\xC3",
                   false,
                   "",
                   CsvEncoding::kUtf8Bom,
                   {CsvError::kBrokenUtf8, 2}},
        DecodeCase{"Utf8WithALatin1Byte", kStrayLatin1, false, "", CsvEncoding::kUtf8, {CsvError::kBrokenUtf8, 4}},
        DecodeCase{"Utf8WithALatin1ByteAfterTheMark",
                   "\xEF\xBB\xBF" + kStrayLatin1,
                   false,
                   "",
                   CsvEncoding::kUtf8Bom,
                   {CsvError::kBrokenUtf8, 4}},
        DecodeCase{"OddUtf16Length",
                   "\xFF\xFE"
                   "a\0b",
                   false,
                   "",
                   CsvEncoding::kUtf16Le,
                   {CsvError::kNotText, 0}},
        DecodeCase{"UnpairedSurrogate",
                   "\xFF\xFE" + Utf16Bytes(u"a", false) + std::string("\x00\xDC", 2),
                   false,
                   "",
                   CsvEncoding::kUtf16Le,
                   {CsvError::kNotText, 0}},
        DecodeCase{"HighSurrogateAtTheEnd",
                   "\xFE\xFF" + Utf16Bytes(u"a", true) + std::string("\xD8\x00", 2),
                   false,
                   "",
                   CsvEncoding::kUtf16Be,
                   {CsvError::kNotText, 0}},
        DecodeCase{"NulCharacterInUtf16",
                   "\xFF\xFE" + Utf16Bytes(std::u16string(u"a\0b", 3), false),
                   false,
                   "",
                   CsvEncoding::kUtf16Le,
                   {CsvError::kNotText, 0}},
        DecodeCase{"NoGb18030LeadByte", "name\xFF", false, "", CsvEncoding::kGb18030, {CsvError::kNotText, 0}},
        // A whole Windows-1252 file: é E9 before a comma is no GB18030 either.
        DecodeCase{"Windows1252",
                   "name,username,password\r\nCaf\xe9,Ren\xe9,p\xe4ss\r\n",
                   false,
                   "",
                   CsvEncoding::kGb18030,
                   {CsvError::kNotText, 0}},
        DecodeCase{"Gb18030FourBytesOutsideEveryRange",
                   "a\x84\x31\xa5\x30",
                   false,
                   "",
                   CsvEncoding::kGb18030,
                   {CsvError::kNotText, 0}},
        DecodeCase{"Gb18030CutShort", "name,\xce\xa2\xb2", false, "", CsvEncoding::kGb18030, {CsvError::kNotText, 0}}),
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

// The table of four-byte ranges against the standard's first and last
// characters of the BMP and a few between.
TEST(Gb18030BmpTest, DecodesTheRangesOfTheStandard) {
  const std::pair<unsigned long, unsigned long> cases[] = {
      {Gb18030FourByteNumber(0x81, 0x30, 0x81, 0x30), 0x0080}, {Gb18030FourByteNumber(0x81, 0x30, 0x8A, 0x31), 0x00E4},
      {Gb18030FourByteNumber(0x81, 0x30, 0x8B, 0x36), 0x00FE}, {Gb18030FourByteNumber(0x84, 0x31, 0x95, 0x33), 0xFEFF},
      {Gb18030FourByteNumber(0x84, 0x31, 0xA4, 0x39), 0xFFFF}, {Gb18030FourByteNumber(0x84, 0x31, 0xA5, 0x30), 0},
  };
  for (const auto& [number, codePoint] : cases) EXPECT_EQ(codePoint, Gb18030BmpCodePoint(number)) << number;
}

#ifndef _WIN32
// Every four-byte code of the BMP decodes as the C library's iconv decodes it.
TEST(Gb18030BmpTest, EveryCodeAsIconvDecodesIt) {
  iconv_t converter = ::iconv_open("UTF-32BE", "GB18030");
  ASSERT_NE(reinterpret_cast<iconv_t>(-1), converter);
  int differing = 0;
  for (unsigned long n = 0; n < kGb18030BmpCodeCount + 10; ++n) {
    char in[4] = {static_cast<char>(0x81 + n / 12600), static_cast<char>(0x30 + n / 1260 % 10),
                  static_cast<char>(0x81 + n / 10 % 126), static_cast<char>(0x30 + n % 10)};
    unsigned char out[4] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = 4, outLeft = 4;
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    unsigned long expected = 0;
    if (::iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && outLeft == 0) {
      expected = (out[0] << 24ul) | (out[1] << 16ul) | (out[2] << 8ul) | out[3];
      if (expected > 0xFFFF) expected = 0;
    }
    if (Gb18030BmpCodePoint(n) != expected && ++differing < 5) ADD_FAILURE() << n << ": " << expected;
  }
  ::iconv_close(converter);
  EXPECT_EQ(0, differing);
}
#endif

// The first line of a fixture, and the rest.
std::string HeaderOf(const std::string& text) { return text.substr(0, text.find('\n') + 1); }
std::string RecordsOf(const std::string& text) { return text.substr(text.find('\n') + 1); }

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// A file far longer than the pieces a decoder works in (its characters of
// one, two and four bytes falling on every boundary) gives the text of its
// lines one after the other.
TEST(DecodeLongTest, ALongFileGivesTheTextOfItsLines) {
  const int times = 20000;
  const std::string expected = HeaderOf(kText) + Repeated(RecordsOf(kText), times);
  const std::string expectedFour = HeaderOf(kFourBytesText) + Repeated(RecordsOf(kFourBytesText), times);
  const std::string mark16 = "\xFF\xFE";
  const std::u16string header16 = kText16.substr(0, kText16.find(u'\n') + 1);
  const std::u16string records16 = kText16.substr(kText16.find(u'\n') + 1);
  std::u16string long16 = header16;
  for (int i = 0; i < times; ++i) long16 += records16;
  const std::pair<std::string, const std::string*> cases[] = {
      {HeaderOf(kGb18030) + Repeated(RecordsOf(kGb18030), times), &expected},
      {HeaderOf(kGb18030FourBytes) + Repeated(RecordsOf(kGb18030FourBytes), times), &expectedFour},
      {mark16 + Utf16Bytes(long16, false), &expected},
  };
  for (const auto& c : cases) {
    SecretBytes text;
    ASSERT_TRUE(DecodeCsvBytes(c.first.data(), c.first.size(), &text));
    EXPECT_TRUE(text.str() == *c.second) << text.size() << " bytes, not " << c.second->size();
  }
}

TEST(Utf8Test, CountsUtf16CodeUnits) {
  EXPECT_EQ(0u, Utf16Length(""));
  EXPECT_EQ(3u, Utf16Length("abc"));
  EXPECT_EQ(2u, Utf16Length("竹影"));
  EXPECT_EQ(2u, Utf16Length("𠀀"));
  EXPECT_EQ(4u, Utf16Length("é𠀀a"));
}

}  // namespace

// UTF-16 to UTF-8 and back, whole, whatever the text.
#include "store/text_convert.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct ConvertCase {
  const char* name;
  const wchar_t* wide;
  const char* utf8;
};

const ConvertCase kCases[] = {
    {"Empty", L"", ""},
    {"Ascii", L"it's 100%", "it's 100%"},
    {"Chinese", L"竹影保险箱", "\xe7\xab\xb9\xe5\xbd\xb1\xe4\xbf\x9d\xe9\x99\xa9\xe7\xae\xb1"},
    {"SurrogatePair", L"\xd83d\xdd11", "\xf0\x9f\x94\x91"},
};

TEST(TextConvertTest, RoundTripsEachCase) {
  for (const ConvertCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::string(c.utf8), WideToUtf8(CString(c.wide)));
    EXPECT_EQ(CString(c.wide), Utf8ToWide(c.utf8, static_cast<int>(std::strlen(c.utf8))));
  }
}

TEST(TextConvertTest, LongTextsAreNotCut) {
  CString wide;
  for (int i = 0; i < 100000; ++i) wide += (i % 2 ? L'密' : L'a');
  const std::string utf8 = WideToUtf8(wide);
  EXPECT_EQ(50000u * 1 + 50000u * 3, utf8.size());
  EXPECT_EQ(wide, Utf8ToWide(utf8.data(), static_cast<int>(utf8.size())));
}

}  // namespace

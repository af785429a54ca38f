/*
 * Pins down the edge behaviour of CString and CStringArray by calling them with empty, null,
 * negative and oversized arguments and comparing the results with literals. The tests share no
 * state, since each builds its own objects, so they can run in any sequence. Inside a test the
 * order matters: many steps start from the string or array that the previous step left behind.
 * ASSERT is used where the lines after it index into a result whose size must be right first.
 */
#include "framework/cstring.h"
#include "cstring_print.h"
#include "framework/cstring_array.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CStringTest, ConstructionAccessAndComparison) {
  EXPECT_TRUE(CString().IsEmpty());
  EXPECT_TRUE(CString(static_cast<const wchar_t*>(nullptr)).IsEmpty());
  EXPECT_STREQ(L"", CString().GetString());

  const CString withNul(L"a\0b", 3);
  EXPECT_EQ(3, withNul.GetLength());
  EXPECT_EQ(L'b', withNul[2]);
  EXPECT_NE(CString(L"a"), withNul);  // the NUL and what follows count
  // Index 3 equals the length and -1 lies before the text; both yield NUL instead of failing.
  EXPECT_EQ(L'\0', withNul.GetAt(3));
  EXPECT_EQ(L'\0', withNul.GetAt(-1));

  CString s = L"密码";
  EXPECT_EQ(2, s.GetLength());
  EXPECT_TRUE(s == L"密码");
  EXPECT_TRUE(L"密码" == s);
  EXPECT_TRUE(s != L"密");
  EXPECT_TRUE(CString(L"Abc") != CString(L"abc"));
  EXPECT_LT(CString(L"abc").Compare(L"abd"), 0);
  EXPECT_GT(CString(L"abc").Compare(L"ab"), 0);
  EXPECT_EQ(0, CString().Compare(nullptr));

  s = static_cast<const wchar_t*>(nullptr);
  EXPECT_TRUE(s.IsEmpty());

  CString source(L"xyz");
  CString copied(source);
  CString moved(std::move(source));
  EXPECT_EQ(L"xyz", moved);
  copied += L'!';
  EXPECT_EQ(L"xyz!", copied);  // copies are independent
  EXPECT_EQ(L"xyz", moved);
  moved.Empty();
  EXPECT_TRUE(moved.IsEmpty());
}

TEST(CStringTest, ConcatenationForms) {
  CString s(L"ab");
  s += CString(L"c");
  s += L"d";
  s += L'e';
  s += static_cast<const wchar_t*>(nullptr);
  EXPECT_EQ(L"abcde", s);
  // The source and the destination are one object here, so an append that moved or overwrote the
  // text before reading it would fail: five characters must become ten.
  s += s;  // appending to itself
  EXPECT_EQ(L"abcdeabcde", s);

  const CString x(L"x");
  EXPECT_EQ(L"xy", x + CString(L"y"));
  EXPECT_EQ(L"xy", x + L"y");
  EXPECT_EQ(L"yx", L"y" + x);
  EXPECT_EQ(L"xy", x + L'y');
  EXPECT_EQ(L"yx", L'y' + x);
}

TEST(CStringTest, LeftMidFindClampToTheText) {
  const CString s(L"hello world");
  EXPECT_EQ(L"hel", s.Left(3));
  EXPECT_EQ(L"", s.Left(-1));
  EXPECT_EQ(s, s.Left(100));
  EXPECT_EQ(L"world", s.Mid(6));
  EXPECT_EQ(L"wo", s.Mid(6, 2));
  // A negative start counts as 0, and a count beyond the end is cut: from index 10 of 11
  // characters, asking for 99 gives just the last one.
  EXPECT_EQ(L"hello world", s.Mid(-3));
  EXPECT_EQ(L"", s.Mid(50));
  EXPECT_EQ(L"d", s.Mid(10, 99));

  // The letter l stands at 2, 3 and 9, so a search from 3 includes its start, and one from 4 skips
  // to 9.
  EXPECT_EQ(2, s.Find(L"l"));
  EXPECT_EQ(3, s.Find(L"l", 3));
  EXPECT_EQ(9, s.Find(L"l", 4));
  EXPECT_EQ(-1, s.Find(L"l", 10));
  EXPECT_EQ(-1, s.Find(L"xyz"));
  EXPECT_EQ(-1, s.Find(nullptr));
  // Unlike Mid, Find does not clamp a negative start; it reports no match. An empty pattern
  // matches at the start index, but not at 12, past the length of 11.
  EXPECT_EQ(-1, s.Find(L"h", -1));
  EXPECT_EQ(-1, s.Find(L"", 12));
  EXPECT_EQ(4, s.Find(L"", 4));
}

TEST(CStringTest, TrimRemovesOnlyTheProgramsWhiteSpace) {
  struct Case {
    const wchar_t* input;
    const wchar_t* left;
    const wchar_t* right;
    const wchar_t* both;
  };
  // A hex escape swallows every hex digit after it, so the letter next to one is x, not a.
  const Case cases[] = {
      {L"", L"", L"", L""},
      {L"  a b  ", L"a b  ", L"  a b", L"a b"},
      {L"\t\r\n\v\fa\t\r\n\v\f", L"a\t\r\n\v\f", L"\t\r\n\v\fa", L"a"},
      {L" \t ", L"", L"", L""},
      {L"\x3000用户\x3000", L"用户\x3000", L"\x3000用户", L"用户"},              // ideographic space
      {L"\x2003x\x2003", L"x\x2003", L"\x2003x", L"x"},                          // em space
      {L"\x00A0x\x00A0", L"\x00A0x\x00A0", L"\x00A0x\x00A0", L"\x00A0x\x00A0"},  // no-break space kept
      {L"\x0085x\x0085", L"\x0085x\x0085", L"\x0085x\x0085", L"\x0085x\x0085"},  // next line kept
      {L"\x001Fx\x001C", L"\x001Fx\x001C", L"\x001Fx\x001C", L"\x001Fx\x001C"},  // separators kept
      {L" \x00A0 x", L"\x00A0 x", L" \x00A0 x", L"\x00A0 x"},
      {L"a\x3000 b", L"a\x3000 b", L"a\x3000 b", L"a\x3000 b"},  // inner space kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Escaped(c.input));
    // Separate copies keep one trim from affecting another's input.
    CString left(c.input), right(c.input), both(c.input);
    EXPECT_EQ(c.left, left.TrimLeft()) << Escaped(left);
    EXPECT_EQ(c.right, right.TrimRight()) << Escaped(right);
    EXPECT_EQ(c.both, both.Trim()) << Escaped(both);
  }
}

TEST(CStringTest, MakeLowerChangesOnlyAsciiLetters) {
  // @ and [ sit directly beside A and Z in ASCII, so a range check that is off by one would alter
  // them.
  CString s(L"AZaz@[09 ÄÖ Ａ Ω İ");
  s.MakeLower();
  EXPECT_EQ(L"azaz@[09 ÄÖ Ａ Ω İ", s);
}

TEST(CStringTest, FormatGrowsToAnyLength) {
  CString s;
  s.Format(L"%s=%d, %c%.2f", L"宽", 42, L'x', 1.5);  // %s and %c take wide characters
  EXPECT_EQ(L"宽=42, x1.50", s);

  // The total is 1 + 99990 + 1 + 8 = 100000, which puts the closing bracket at index 99991.
  const std::wstring big(99990, L'字');
  s.Format(L"[%s]%08d", big.c_str(), 7);
  ASSERT_EQ(100000, s.GetLength());
  EXPECT_EQ(L'[', s[0]);
  EXPECT_EQ(big.c_str(), s.Mid(1, 99990));
  EXPECT_EQ(L"]00000007", s.Mid(99991));

  // The star takes the field width from the arguments, so a single digit is padded to 100000
  // characters.
  s.Format(L"%*d", 100000, 5);
  EXPECT_EQ(100000, s.GetLength());

  s.Format(L"");
  EXPECT_TRUE(s.IsEmpty());
}

TEST(CStringTest, BufferWritingKeepsWhatIsReleased) {
  CString s(L"ab");
  // Ten characters are requested, yet wcscpy also writes a terminator, so the buffer must have
  // room for eleven units.
  wchar_t* buffer = s.GetBuffer(10);
  EXPECT_EQ(L'a', buffer[0]);
  wcscpy(buffer, L"abcdefghij");
  s.ReleaseBuffer();
  EXPECT_EQ(L"abcdefghij", s);

  // The existing text stays in the buffer; the NUL at index 3 ends it, because ReleaseBuffer
  // without an argument measures up to the terminator.
  buffer = s.GetBuffer(3);
  buffer[3] = L'\0';
  s.ReleaseBuffer();
  EXPECT_EQ(L"abc", s);

  s.GetBuffer(1);
  // An explicit length sets the new end, even though only 1 character was requested above.
  s.ReleaseBuffer(2);
  EXPECT_EQ(L"ab", s);
}

TEST(CStringArrayTest, AddRemoveAndCopy) {
  CStringArray a;
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(0, a.Add(L"zero"));
  EXPECT_EQ(1, a.Add(L"one"));
  EXPECT_EQ(2, a.Add(L"two"));
  EXPECT_EQ(3, a.Add(L"three"));
  EXPECT_EQ(4, a.GetSize());
  EXPECT_EQ(L"two", a.GetAt(2));

  a[1] = L"ONE";
  a[3] = L"THREE";
  EXPECT_EQ(L"ONE", a[1]);
  EXPECT_EQ(L"THREE", static_cast<const CStringArray&>(a)[3]);

  CStringArray copy;
  // With an element already present, a Copy that appended would give five elements instead of
  // four.
  copy.Add(L"old");
  copy.Copy(a);
  ASSERT_EQ(4, copy.GetSize());
  EXPECT_EQ(L"zero", copy[0]);
  a[0] = L"changed";
  EXPECT_EQ(L"zero", copy[0]);  // the copy is independent

  copy.RemoveAll();
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_EQ(0, copy.GetSize());
}

}  // namespace

#include "ui/record_texts.h"

#include <cwchar>

namespace {

constexpr int kMaxQuotedLength = 60;

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

CString QuoteRecordText(const CString& text) {
  if (text.GetLength() <= kMaxQuotedLength) return text;
  int length = kMaxQuotedLength;
  // A character outside the BMP is never cut in half.
  if (IsHighSurrogate(text[length - 1])) --length;
  // Made in one block, with no temporary part left behind in memory let go
  // (the text may be a password).
  CString quoted;
  wchar_t* units = quoted.GetBuffer(length + 1);
  std::wmemcpy(units, text.GetString(), static_cast<std::size_t>(length));
  units[length] = L'…';
  quoted.ReleaseBuffer(length + 1);
  return quoted;
}

CString LineBreaksToSpaces(const CString& text) {
  CString joined;
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t c = text[i];
    if (c == L'\r' && i + 1 < text.GetLength() && text[i + 1] == L'\n') ++i;
    joined += (c == L'\r' || c == L'\n') ? L' ' : c;
  }
  return joined;
}

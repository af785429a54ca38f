#include "ui/record_texts.h"

namespace {

constexpr int kMaxQuotedLength = 60;

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

CString QuoteRecordText(const CString& text) {
  if (text.GetLength() <= kMaxQuotedLength) return text;
  int length = kMaxQuotedLength;
  // A character outside the BMP is never cut in half.
  if (IsHighSurrogate(text[length - 1])) --length;
  return text.Left(length) + L"…";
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

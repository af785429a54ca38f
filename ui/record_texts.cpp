#include "ui/record_texts.h"

#include "base/secure_wipe.h"
#include "store/record_text_rules.h"
#include "store/secret_buffers.h"
#include "store/text_convert.h"

#include <cwchar>
#include <string>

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

CString ShapeTypedText(int column, const CString& text) {
  std::string typed = WideToUtf8(text);
  SecretBytes shaped;
  ShapeRecordText(column, RecordTextOrigin::kTyped, typed, &shaped);
  WipeString(typed);
  return Utf8ToWide(shaped.data(), static_cast<int>(shaped.size()));
}

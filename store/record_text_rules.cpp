/*
 * Brings a field's text into the form a record stores and tells whether it fits a cell. Trimming
 * and the white space test both decode UTF-8 through CharAt and ask IsWhiteSpace, so they agree on
 * what a space is. ShapeRecordText never shortens a text for its length; that check is
 * FitsRecordCell's, asked separately.
 */
#include "store/record_text_rules.h"

#include "store/csv_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// A character above U+00FF that the windows' trimming takes for white space.
bool IsWideSpace(unsigned long c) {
#ifdef _WIN32
  // The cast below keeps 16 bits: without this test U+13000 would be looked up as U+3000, a space.
  if (c > 0xFFFF) return false;
  const wchar_t unit = static_cast<wchar_t>(c);
  WORD type = 0;
  return ::GetStringTypeW(CT_CTYPE1, &unit, 1, &type) && (type & C1_SPACE) != 0;
#else
  return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
#endif
}

// U+0085 and the no-break space U+00A0 fall between the ranges and do not count.
bool IsWhiteSpace(unsigned long c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20 || (c > 0xFF && IsWideSpace(c)); }

// The character that begins at text[i] (well-formed UTF-8) and its size.
unsigned long CharAt(std::string_view text, std::size_t i, std::size_t* size) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  // A sequence cut off by the end of the text is read only as far as it goes; n stays at least 1,
  // so callers always advance.
  if (i + n > text.size()) n = text.size() - i;
  unsigned long code = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  // Each further byte adds six bits: E3 80 80 starts as 3 and becomes 0x3000.
  for (std::size_t k = 1; k < n; ++k) code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  *size = n;
  return code;
}

}  // namespace

std::string_view TrimWhiteSpace(std::string_view text) {
  std::size_t first = 0;
  std::size_t size = 0;
  while (first < text.size() && IsWhiteSpace(CharAt(text, first, &size))) first += size;
  std::size_t end = text.size();
  while (end > first) {
    std::size_t start = end - 1;  // back to the first byte of the last character
    while (start > first && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    if (!IsWhiteSpace(CharAt(text, start, &size))) break;
    // end moves back by whole characters only, so the view returned never splits one.
    end = start;
  }
  return text.substr(first, end - first);
}

bool HoldsWhiteSpace(std::string_view text) {
  std::size_t size = 0;
  for (std::size_t i = 0; i < text.size(); i += size) {
    const unsigned long c = CharAt(text, i, &size);
    // The first test also catches control characters that trimming leaves alone, such as U+0000 or
    // U+001B.
    if (c <= ' ' || IsWhiteSpace(c)) return true;
  }
  return false;
}

void ShapeRecordText(int field, RecordTextOrigin origin, std::string_view text, SecretBytes* shaped) {
  shaped->Clear();
  if (field == kRecordPasswordField) {
    // Only a typed password is trimmed; from any other origin its spaces and line breaks are kept
    // as part of it.
    if (origin == RecordTextOrigin::kTyped) text = TrimWhiteSpace(text);
    shaped->Append(text.data(), text.size());
    return;
  }
  // Line breaks are white space, so trimming first and joining the lines
  // afterwards gives the same text.
  text = TrimWhiteSpace(text);
  shaped->Reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // c still holds the '\r' after the skip, so "\r\n" gives one space, while "\n\n" gives two.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    shaped->Append(c == '\r' || c == '\n' ? ' ' : c);
  }
}

bool FitsRecordCell(std::string_view text) { return Utf16Length(text.data(), text.size()) <= kMaxRecordTextUnits; }

#include "store/csv_text.h"

#include "base/secure_wipe.h"

#include <cstring>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace {

constexpr unsigned char kUtf8Mark[] = {0xEF, 0xBB, 0xBF};

void AppendUtf8(SecretBytes* text, unsigned long c) {
  char out[4];
  std::size_t n = 0;
  if (c < 0x80) {
    out[n++] = static_cast<char>(c);
  } else if (c < 0x800) {
    out[n++] = static_cast<char>(0xC0 | (c >> 6));
    out[n++] = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out[n++] = static_cast<char>(0xE0 | (c >> 12));
    out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[n++] = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out[n++] = static_cast<char>(0xF0 | (c >> 18));
    out[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[n++] = static_cast<char>(0x80 | (c & 0x3F));
  }
  text->Append(out, n);
  SecureWipe(out, sizeof out);
}

// UTF-16 code units, two bytes each in the given order, to UTF-8.
bool DecodeUtf16(const unsigned char* bytes, std::size_t count, bool bigEndian, SecretBytes* text) {
  if (count % 2 != 0) return false;
  text->Reserve(count / 2 * 3);
  for (std::size_t i = 0; i < count; i += 2) {
    unsigned long c = bigEndian ? (bytes[i] << 8 | bytes[i + 1]) : (bytes[i + 1] << 8 | bytes[i]);
    if (c == 0 || (c >= 0xDC00 && c <= 0xDFFF)) return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 3 >= count) return false;
      const unsigned long low = bigEndian ? (bytes[i + 2] << 8 | bytes[i + 3]) : (bytes[i + 3] << 8 | bytes[i + 2]);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    AppendUtf8(text, c);
  }
  return true;
}

#ifdef _WIN32

constexpr UINT kGb18030CodePage = 54936;
constexpr UINT kGbkCodePage = 936;  // GB18030's one- and two-byte part, near enough

// Bytes in a code page to UTF-8, refusing what it does not decode.
bool DecodeCodePage(UINT codePage, const char* bytes, std::size_t count, SecretBytes* text) {
  if (count == 0) return true;
  if (count > 0x7fffffff) return false;
  const int length = static_cast<int>(count);
  const int units = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, length, nullptr, 0);
  if (units <= 0) return false;
  std::vector<wchar_t> wide(static_cast<std::size_t>(units));
  bool ok = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, length, wide.data(), units) == units;
  if (ok) {
    ok = DecodeUtf16(reinterpret_cast<const unsigned char*>(wide.data()), wide.size() * sizeof(wchar_t), false, text);
  }
  SecureWipe(wide.data(), wide.size() * sizeof(wchar_t));
  return ok;
}

bool IsDigitByte(unsigned char b) { return b >= 0x30 && b <= 0x39; }
bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Where the platform lacks code page 54936 (Wine does): the one- and
// two-byte characters through code page 936, and the four-byte ones of the
// planes above the BMP, which GB18030 numbers in one run from U+10000. The
// four-byte characters within the BMP (none of them Chinese in common use)
// are refused.
bool DecodeGb18030OnOurOwn(const char* bytes, std::size_t count, SecretBytes* text) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
  std::size_t run = 0;  // where the characters not yet converted begin
  std::size_t i = 0;
  while (i < count) {
    if (b[i] < 0x80) {
      ++i;
    } else if (!IsLeadByte(b[i]) || i + 1 >= count) {
      return false;
    } else if (!IsDigitByte(b[i + 1])) {
      i += 2;
    } else {
      if (i + 3 >= count || !IsLeadByte(b[i + 2]) || !IsDigitByte(b[i + 3]) || b[i] < 0x90) return false;
      if (!DecodeCodePage(kGbkCodePage, bytes + run, i - run, text)) return false;
      const unsigned long linear =
          (((b[i] - 0x90ul) * 10 + (b[i + 1] - 0x30ul)) * 126 + (b[i + 2] - 0x81ul)) * 10 + (b[i + 3] - 0x30ul);
      if (linear > 0x10FFFF - 0x10000) return false;
      AppendUtf8(text, 0x10000 + linear);
      i += 4;
      run = i;
    }
  }
  return DecodeCodePage(kGbkCodePage, bytes + run, count - run, text);
}

bool DecodeGb18030(const char* bytes, std::size_t count, SecretBytes* text) {
  if (::IsValidCodePage(kGb18030CodePage)) return DecodeCodePage(kGb18030CodePage, bytes, count, text);
  return DecodeGb18030OnOurOwn(bytes, count, text);
}

#else

bool DecodeGb18030(const char* bytes, std::size_t count, SecretBytes* text) {
  iconv_t converter = ::iconv_open("UTF-8", "GB18030");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  // A GB18030 character of n bytes takes at most n + 1 bytes of UTF-8.
  std::vector<char> out(count * 2 + 4);
  char* in = const_cast<char*>(bytes);
  std::size_t inLeft = count;
  char* put = out.data();
  std::size_t outLeft = out.size();
  const bool ok = ::iconv(converter, &in, &inLeft, &put, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
  ::iconv_close(converter);
  if (ok) text->Append(out.data(), out.size() - outLeft);
  SecureWipe(out.data(), out.size());
  return ok;
}

#endif

bool HoldsNul(const char* bytes, std::size_t count) { return std::memchr(bytes, 0, count) != nullptr; }

bool StartsWith(const unsigned char* bytes, std::size_t count, const unsigned char* mark, std::size_t markSize) {
  return count >= markSize && std::memcmp(bytes, mark, markSize) == 0;
}

}  // namespace

std::size_t Utf16Length(const char* text, std::size_t count) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

bool DecodeCsvBytes(const char* bytes, std::size_t count, SecretBytes* text, CsvEncoding* encoding) {
  static const unsigned char kLittle[] = {0xFF, 0xFE};
  static const unsigned char kBig[] = {0xFE, 0xFF};
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
  text->Clear();
  CsvEncoding taken = CsvEncoding::kUtf8;
  bool ok = false;
  if (StartsWith(b, count, kUtf8Mark, sizeof kUtf8Mark)) {
    taken = CsvEncoding::kUtf8Bom;
    ok = !HoldsNul(bytes + 3, count - 3) && IsValidUtf8(bytes + 3, count - 3);
    if (ok) text->Append(bytes + 3, count - 3);
  } else if (StartsWith(b, count, kLittle, sizeof kLittle) || StartsWith(b, count, kBig, sizeof kBig)) {
    const bool big = b[0] == 0xFE;
    taken = big ? CsvEncoding::kUtf16Be : CsvEncoding::kUtf16Le;
    ok = DecodeUtf16(b + 2, count - 2, big, text);
  } else if (!HoldsNul(bytes, count)) {
    if (IsValidUtf8(bytes, count)) {
      text->Append(bytes, count);
      ok = true;
    } else {
      taken = CsvEncoding::kGb18030;
      ok = DecodeGb18030(bytes, count, text);
    }
  }
  if (!ok) text->Clear();
  if (encoding != nullptr) *encoding = taken;
  return ok;
}

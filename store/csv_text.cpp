#include "store/csv_text.h"

#include "base/secure_wipe.h"
#include "store/gb18030_bmp.h"

#include <cstring>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#include <cerrno>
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

// Walks UTF-16 code units, two bytes each in the given order, handing each
// character to put; false at a NUL, an unpaired surrogate or an odd count.
template <typename Put>
bool ForEachUtf16Char(const unsigned char* bytes, std::size_t count, bool bigEndian, Put put) {
  if (count % 2 != 0) return false;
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
    put(c);
  }
  return true;
}

std::size_t Utf8Size(unsigned long c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// UTF-16 to UTF-8, appended to text after room for exactly what it adds is
// made: a first pass counts it.
bool DecodeUtf16(const unsigned char* bytes, std::size_t count, bool bigEndian, SecretBytes* text) {
  std::size_t size = 0;
  if (!ForEachUtf16Char(bytes, count, bigEndian, [&](unsigned long c) { size += Utf8Size(c); })) return false;
  text->Reserve(text->size() + size);
  return ForEachUtf16Char(bytes, count, bigEndian, [&](unsigned long c) { AppendUtf8(text, c); });
}

bool IsDigitByte(unsigned char b) { return b >= 0x30 && b <= 0x39; }
bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// How many bytes of UTF-8 GB18030 text takes at the most: a one-byte
// character one, a two-byte one three, a four-byte one four. (So room is
// made once, at about the size the text will have: Chinese text grows by
// half.)
std::size_t Gb18030Utf8Bound(const char* bytes, std::size_t count) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
  std::size_t size = 0;
  std::size_t i = 0;
  while (i < count) {
    if (!IsLeadByte(b[i]) || i + 1 >= count) {
      size += 1;
      i += 1;
    } else if (IsDigitByte(b[i + 1])) {
      size += 4;
      i += 4;
    } else {
      size += 3;
      i += 2;
    }
  }
  return size;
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

// Where the platform lacks code page 54936 (Wine does): the one- and
// two-byte characters through code page 936, the four-byte ones within the
// BMP through the table of their ranges, and those of the planes above it,
// which GB18030 numbers in one run from U+10000.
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
      if (i + 3 >= count || !IsLeadByte(b[i + 2]) || !IsDigitByte(b[i + 3])) return false;
      if (!DecodeCodePage(kGbkCodePage, bytes + run, i - run, text)) return false;
      unsigned long c = 0;
      if (b[i] >= 0x90) {
        const unsigned long linear =
            Gb18030FourByteNumber(b[i], b[i + 1], b[i + 2], b[i + 3]) - Gb18030FourByteNumber(0x90, 0x30, 0x81, 0x30);
        if (linear > 0x10FFFF - 0x10000) return false;
        c = 0x10000 + linear;
      } else {
        c = Gb18030BmpCodePoint(Gb18030FourByteNumber(b[i], b[i + 1], b[i + 2], b[i + 3]));
        if (c == 0) return false;
      }
      AppendUtf8(text, c);
      i += 4;
      run = i;
    }
  }
  return DecodeCodePage(kGbkCodePage, bytes + run, count - run, text);
}

bool DecodeGb18030(const char* bytes, std::size_t count, SecretBytes* text) {
  text->Reserve(Gb18030Utf8Bound(bytes, count));
  if (::IsValidCodePage(kGb18030CodePage)) return DecodeCodePage(kGb18030CodePage, bytes, count, text);
  return DecodeGb18030OnOurOwn(bytes, count, text);
}

#else

bool DecodeGb18030(const char* bytes, std::size_t count, SecretBytes* text) {
  iconv_t converter = ::iconv_open("UTF-8", "GB18030");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  text->Reserve(Gb18030Utf8Bound(bytes, count));
  // Converted a piece at a time, straight onto the text.
  std::vector<char> piece(1 << 16);
  char* in = const_cast<char*>(bytes);
  std::size_t inLeft = count;
  bool ok = true;
  while (ok && inLeft > 0) {
    char* put = piece.data();
    std::size_t outLeft = piece.size();
    const bool stopped = ::iconv(converter, &in, &inLeft, &put, &outLeft) == static_cast<std::size_t>(-1);
    const int error = errno;
    text->Append(piece.data(), piece.size() - outLeft);
    ok = !stopped || (error == E2BIG && put != piece.data());
  }
  ::iconv_close(converter);
  SecureWipe(piece.data(), piece.size());
  return ok;
}

#endif

bool HoldsNul(const char* bytes, std::size_t count) { return std::memchr(bytes, 0, count) != nullptr; }

// How bytes fare as UTF-8: the bytes of well-formed characters of three and
// four bytes (every Chinese character in UTF-8 is one; GB18030 text forms
// one by chance only seldom, where two-byte ones come about once in seven
// characters), the bytes in no well-formed character, and where the first
// of those stands.
struct Utf8Scan {
  std::size_t charBytes = 0, badBytes = 0, firstBad = 0;
};

Utf8Scan ScanUtf8(const char* bytes, std::size_t count) {
  Utf8Scan scan;
  std::size_t i = 0;
  while (i < count) {
    const std::size_t n = Utf8CharSize(bytes + i, count - i);
    if (n == 0) {
      if (scan.badBytes++ == 0) scan.firstBad = i;
      ++i;
    } else {
      if (n > 2) scan.charBytes += n;
      i += n;
    }
  }
  return scan;
}

// The line (1-based; CR LF, LF and a lone CR each end one) at offset.
int LineAt(const char* bytes, std::size_t offset) {
  int line = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= offset || bytes[i + 1] != '\n'))) ++line;
  }
  return line;
}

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

const char* CsvEncodingName(CsvEncoding encoding) {
  switch (encoding) {
    case CsvEncoding::kUtf8:
    case CsvEncoding::kUtf8Bom: return "UTF-8";
    case CsvEncoding::kUtf16Le:
    case CsvEncoding::kUtf16Be: return "UTF-16";
    case CsvEncoding::kGb18030: return "GB18030";
  }
  return "";
}

CsvProblem DecodeCsvText(const char* bytes, std::size_t count, SecretBytes* text, CsvEncoding* encoding) {
  static const unsigned char kLittle[] = {0xFF, 0xFE};
  static const unsigned char kBig[] = {0xFE, 0xFF};
  static const unsigned char kGbMark[] = {0x84, 0x31, 0x95, 0x33};
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
  text->Clear();
  CsvEncoding taken = CsvEncoding::kUtf8;
  CsvProblem problem{CsvError::kNotText, 0};
  if (StartsWith(b, count, kLittle, sizeof kLittle) || StartsWith(b, count, kBig, sizeof kBig)) {
    const bool big = b[0] == 0xFE;
    taken = big ? CsvEncoding::kUtf16Be : CsvEncoding::kUtf16Le;
    const unsigned char* mark = big ? kBig : kLittle;
    std::size_t start = 0;
    while (StartsWith(b + start, count - start, mark, 2)) start += 2;
    if (DecodeUtf16(b + start, count - start, big, text)) problem = CsvProblem{};
  } else if (!HoldsNul(bytes, count)) {
    const bool marked = StartsWith(b, count, kUtf8Mark, sizeof kUtf8Mark);
    std::size_t start = 0;
    while (StartsWith(b + start, count - start, kUtf8Mark, sizeof kUtf8Mark)) start += sizeof kUtf8Mark;
    const Utf8Scan scan = ScanUtf8(bytes + start, count - start);
    if (scan.badBytes == 0) {
      taken = marked ? CsvEncoding::kUtf8Bom : CsvEncoding::kUtf8;
      text->Append(bytes + start, count - start);
      problem = CsvProblem{};
    } else if (marked || scan.charBytes > scan.badBytes) {
      taken = marked ? CsvEncoding::kUtf8Bom : CsvEncoding::kUtf8;
      problem = CsvProblem{CsvError::kBrokenUtf8, LineAt(bytes + start, scan.firstBad)};
    } else {
      taken = CsvEncoding::kGb18030;
      start = 0;
      while (StartsWith(b + start, count - start, kGbMark, sizeof kGbMark)) start += sizeof kGbMark;
      if (DecodeGb18030(bytes + start, count - start, text)) problem = CsvProblem{};
    }
  }
  if (!problem.ok()) text->Clear();
  if (encoding != nullptr) *encoding = taken;
  return problem;
}

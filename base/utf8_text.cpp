#include "base/utf8_text.h"

std::size_t Utf8CharSize(const char* bytes, std::size_t count) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
  if (count == 0) return 0;
  const unsigned char c = b[0];
  if (c < 0x80) return 1;
  std::size_t n = 0;
  unsigned long code = 0;
  unsigned long least = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 1, code = c & 0x1F, least = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 2, code = c & 0x0F, least = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 3, code = c & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (count <= n) return 0;
  for (std::size_t k = 1; k <= n; ++k) {
    if ((b[k] & 0xC0) != 0x80) return 0;
    code = code << 6 | (b[k] & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n + 1;
}

bool IsValidUtf8(const char* text, std::size_t count) {
  std::size_t i = 0;
  while (i < count) {
    const std::size_t n = Utf8CharSize(text + i, count - i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Shows CString values in test failure messages: ASCII as is, every other
// UTF-16 unit as \uXXXX.
#pragma once

#include "framework/cstring.h"

#include <cstdio>
#include <ostream>
#include <string>

inline std::string Escaped(const CString& text) {
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i) {
    const unsigned ch = text[i];
    if (ch >= 0x20 && ch < 0x7F) {
      out += static_cast<char>(ch);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04X", ch);
      out += code;
    }
  }
  return out;
}

// Found by GoogleTest through argument-dependent lookup.
inline void PrintTo(const CString& text, std::ostream* out) { *out << '"' << Escaped(text) << '"'; }

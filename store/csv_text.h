// The text of a CSV file, whatever encoding its writer chose, as the store's
// UTF-8: UTF-8 with or without a byte-order mark, UTF-16 (little or big
// endian) with one, and, for bytes that are not UTF-8, GB18030, the Chinese
// Windows code page that spreadsheet programs save in.
#pragma once

#include "base/utf8_text.h"
#include "store/secret_buffers.h"

#include <cstddef>
#include <string>

// The encoding a file's bytes were read in.
enum class CsvEncoding {
  kUtf8,     // UTF-8 without a byte-order mark (plain ASCII among it)
  kUtf8Bom,  // UTF-8 after the mark EF BB BF
  kUtf16Le,  // after the mark FF FE
  kUtf16Be,  // after the mark FE FF
  kGb18030,  // not UTF-8, but GB18030 (code page 54936)
};

// Decodes bytes into text (UTF-8, the mark left out). False, with text
// empty, when the bytes are not text in any of these encodings: they hold a
// NUL character, or a sequence that none of them decodes (an unpaired
// surrogate in UTF-16, an odd count of UTF-16 bytes). encoding (if given)
// tells which one was taken.
bool DecodeCsvBytes(const char* bytes, std::size_t count, SecretBytes* text, CsvEncoding* encoding = nullptr);

// How many UTF-16 code units the UTF-8 text takes: the length the windows
// count, a character outside the BMP counting twice.
std::size_t Utf16Length(const char* text, std::size_t count);
inline std::size_t Utf16Length(const std::string& text) { return Utf16Length(text.data(), text.size()); }

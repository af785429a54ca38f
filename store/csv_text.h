// The text of a CSV file, whatever encoding its writer chose, as the store's
// UTF-8: UTF-8 with or without a byte-order mark, UTF-16 (little or big
// endian) with one, and, for bytes that are not UTF-8 at all, GB18030, the
// Chinese Windows code page that spreadsheet programs save in. UTF-8 with a
// few bytes that are not (a Latin-1 byte an old tool wrote into it) is
// refused rather than read as GB18030, which would turn every other
// character into another one.
#pragma once

#include "base/utf8_text.h"
#include "store/csv_table.h"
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

// The encoding's name as the import question gives it: "UTF-8", "UTF-16"
// or "GB18030".
const char* CsvEncodingName(CsvEncoding encoding);

// Decodes bytes into text (UTF-8; the byte-order mark left out, and so is
// every U+FEFF at the start of the text: a doubled mark, or GB18030's
// 84 31 95 33). encoding (if given) tells which one was taken. Refused, with
// text empty:
// - kBrokenUtf8, with the line of the first byte that is not UTF-8, when
//   the bytes carry a UTF-8 mark, or when more of their bytes form
//   well-formed UTF-8 characters of three or four bytes (as every Chinese
//   character in UTF-8) than stand in none (GB18030 text forms such
//   characters by chance only seldom);
// - kNotText when they are not text in any of the encodings: a NUL
//   character, or a sequence that none of them decodes (an unpaired
//   surrogate in UTF-16, an odd count of UTF-16 bytes).
CsvProblem DecodeCsvText(const char* bytes, std::size_t count, SecretBytes* text, CsvEncoding* encoding = nullptr);

// The same, true where it decodes.
inline bool DecodeCsvBytes(const char* bytes, std::size_t count, SecretBytes* text, CsvEncoding* encoding = nullptr) {
  return DecodeCsvText(bytes, count, text, encoding).ok();
}

// How many UTF-16 code units the UTF-8 text takes: the length the windows
// count, a character outside the BMP counting twice.
std::size_t Utf16Length(const char* text, std::size_t count);
inline std::size_t Utf16Length(const std::string& text) { return Utf16Length(text.data(), text.size()); }

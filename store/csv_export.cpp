/*
 * Builds the export in one pass: an upper bound of its size is reserved, then the header and one
 * line per record are appended straight to the caller's buffer, with no temporary string holding a
 * password.
 */
#include "store/csv_export.h"

#include <string_view>

namespace {

bool NeedsQuotes(std::string_view field) {
  // front() and back() below need at least one character.
  if (field.empty()) return false;
  const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
  return field.find_first_of(",\"\r\n") != std::string_view::npos || isSpace(field.front()) || isSpace(field.back());
}

void AppendField(std::string_view field, SecretBytes* out) {
  if (!NeedsQuotes(field)) {
    out->Append(field.data(), field.size());
    return;
  }
  out->Append('"');
  std::size_t start = 0;
  for (std::size_t quote; (quote = field.find('"', start)) != std::string_view::npos; start = quote + 1) {
    // Copies up to and including the quote, then adds its twin: a"b goes out as "a""b".
    out->Append(field.data() + start, quote + 1 - start);
    out->Append('"');
  }
  out->Append(field.data() + start, field.size() - start);
  out->Append('"');
}

// A field's bytes when quoted in full, at most.
std::size_t MostBytes(const std::string& field) { return field.size() * 2 + 2; }

}  // namespace

void BuildCsvExport(const std::vector<VaultRecord>& records, SecretBytes* out) {
  out->Clear();
  // 5 is the byte-order mark's 3 bytes and the header's CRLF; the 6 per record is its four commas
  // and CRLF.
  std::size_t size = 5 + std::char_traits<char>::length(kCsvExportHeader);
  for (const VaultRecord& r : records) size += MostBytes(r.name) + MostBytes(r.userName) + MostBytes(r.password) + 6;
  // Room for all of it at once: the bytes never move.
  out->Reserve(size);
  out->Append("\xEF\xBB\xBF", 3);
  out->Append(kCsvExportHeader, std::char_traits<char>::length(kCsvExportHeader));
  out->Append("\r\n", 2);
  for (const VaultRecord& r : records) {
    AppendField(r.name, out);
    out->Append(",,", 2);  // no URL
    AppendField(r.userName, out);
    out->Append(',');
    AppendField(r.password, out);
    out->Append(",\r\n", 3);  // no note
  }
}

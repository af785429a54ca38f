#include "store/csv_table.h"

#include <cstring>
#include <utility>

namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// Steps over the line break at text[i] (CRLF as one) and returns the index
// after it.
std::size_t AfterLineBreak(const char* text, std::size_t count, std::size_t i) {
  return text[i] == '\r' && i + 1 < count && text[i + 1] == '\n' ? i + 2 : i + 1;
}

}  // namespace

void CsvTable::Clear() {
  text_.Clear();
  rows_.clear();
  indexedRow_ = static_cast<std::size_t>(-1);
  starts_.clear();
}

void CsvTable::Overwrite(std::size_t offset, const char* bytes, std::size_t count) {
  std::memcpy(text_.MutableData() + offset, bytes, count);
}

SecretBytes CsvTable::TakeText() {
  SecretBytes text = std::move(text_);
  Clear();
  rows_ = std::vector<Row>();  // the memory goes with the rows
  return text;
}

std::string_view CsvTable::Field(std::size_t row, std::size_t i) const {
  const Row& r = rows_[row];
  if (i >= r.fieldCount) return std::string_view();
  const char* text = text_.data();
  const std::size_t size = text_.size();
  if (indexedRow_ != row) {
    // A field ends at its NUL, the last of the text at the text's end.
    starts_.clear();
    starts_.reserve(kMaxCsvFields + 1);
    std::size_t at = r.start;
    for (std::uint32_t k = 0; k < r.fieldCount; ++k) {
      starts_.push_back(at);
      const void* end = at < size ? std::memchr(text + at, 0, size - at) : nullptr;
      at = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - text) + 1 : size + 1;
    }
    starts_.push_back(at);
    indexedRow_ = row;
  }
  return std::string_view(text + starts_[i], starts_[i + 1] - 1 - starts_[i]);
}

CsvProblem ParseCsv(const char* text, std::size_t count, CsvTable* table) {
  SecretBytes copy;
  copy.Reserve(count);
  copy.Append(text, count);
  return ParseCsv(&copy, table);
}

CsvProblem ParseCsv(SecretBytes* source, CsvTable* table) {
  table->Clear();
  table->text_ = std::move(*source);
  SecretBytes& buffer = table->text_;
  const std::size_t count = buffer.size();
  // Unquoting and the NULs that end the fields never take more room than
  // what they replace, so the fields are written over the text they come
  // from, w never past i.
  char* t = buffer.MutableData();
  std::size_t i = 0;
  std::size_t w = 0;
  int line = 1;
  const auto refuse = [&](CsvError error, int at) {
    table->Clear();
    return CsvProblem{error, at};
  };
  const auto move = [&](std::size_t to) {
    std::memmove(t + w, t + i, to - i);
    w += to - i;
    i = to;
  };
  while (i < count) {
    if (IsLineBreak(t[i])) {  // an empty line
      i = AfterLineBreak(t, count, i);
      ++line;
      continue;
    }
    // Checked before anything of the record is kept.
    if (table->rows_.size() > kMaxCsvRecords) return refuse(CsvError::kTooManyRecords, line);
    CsvTable::Row row{w, 0, line};
    for (;;) {  // one field after another
      if (row.fieldCount == kMaxCsvFields) return refuse(CsvError::kTooManyFields, row.line);
      if (i < count && t[i] == '"') {
        ++i;
        for (;;) {
          std::size_t run = i;
          while (run < count && t[run] != '"' && !IsLineBreak(t[run])) ++run;
          move(run);
          if (i >= count) return refuse(CsvError::kUnclosedQuote, row.line);
          if (IsLineBreak(t[i])) {  // kept as it stands, one more line
            move(AfterLineBreak(t, count, i));
            ++line;
          } else if (i + 1 < count && t[i + 1] == '"') {
            t[w++] = '"';
            i += 2;
          } else {
            ++i;  // the closing quote
            break;
          }
        }
      }
      // Unquoted text, or what follows a closing quote, up to the field's end.
      std::size_t run = i;
      while (run < count && t[run] != ',' && !IsLineBreak(t[run])) ++run;
      move(run);
      ++row.fieldCount;
      if (i >= count) break;  // the last field ends at the text's end
      const bool comma = t[i] == ',';
      const std::size_t after = comma ? i + 1 : AfterLineBreak(t, count, i);
      t[w++] = '\0';
      i = after;
      if (comma) continue;
      ++line;
      break;
    }
    table->rows_.push_back(row);
  }
  buffer.Truncate(w);
  table->rows_.shrink_to_fit();  // offsets and lines only: nothing to wipe
  return CsvProblem{};
}

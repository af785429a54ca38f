#include "store/csv_table.h"

namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// Steps over the line break at text[i] (CRLF as one) and returns the index
// after it.
std::size_t AfterLineBreak(const char* text, std::size_t count, std::size_t i) {
  return text[i] == '\r' && i + 1 < count && text[i + 1] == '\n' ? i + 2 : i + 1;
}

}  // namespace

std::string_view CsvTable::Field(std::size_t row, std::size_t i) const {
  const Row& r = rows_[row];
  if (i >= r.fieldCount) return std::string_view();
  const Span& s = fields_[r.firstField + i];
  return std::string_view(text_.data() + s.offset, s.size);
}

CsvProblem ParseCsv(const char* text, std::size_t count, CsvTable* table) {
  table->text_.Clear();
  table->fields_.clear();
  table->rows_.clear();
  // Unquoting only ever shortens: the fields fit in the text's size, and
  // the buffer never moves (no copy is left behind).
  table->text_.Reserve(count);
  SecretBytes& out = table->text_;
  int line = 1;
  std::size_t i = 0;
  while (i < count) {
    if (IsLineBreak(text[i])) {  // an empty line
      i = AfterLineBreak(text, count, i);
      ++line;
      continue;
    }
    CsvTable::Row row{table->fields_.size(), 0, line};
    for (;;) {  // one field after another
      const std::size_t start = out.size();
      if (i < count && text[i] == '"') {
        ++i;
        for (;;) {
          std::size_t run = i;
          while (run < count && text[run] != '"' && !IsLineBreak(text[run])) ++run;
          out.Append(text + i, run - i);
          i = run;
          if (i >= count) {
            table->fields_.clear();
            table->rows_.clear();
            table->text_.Clear();
            return CsvProblem{CsvError::kUnclosedQuote, row.line};
          }
          if (IsLineBreak(text[i])) {  // kept as it stands, one more line
            const std::size_t after = AfterLineBreak(text, count, i);
            out.Append(text + i, after - i);
            i = after;
            ++line;
          } else if (i + 1 < count && text[i + 1] == '"') {
            out.Append('"');
            i += 2;
          } else {
            ++i;  // the closing quote
            break;
          }
        }
      }
      // Unquoted text, or what follows a closing quote, up to the field's end.
      std::size_t run = i;
      while (run < count && text[run] != ',' && !IsLineBreak(text[run])) ++run;
      out.Append(text + i, run - i);
      i = run;
      table->fields_.push_back(CsvTable::Span{start, out.size() - start});
      ++row.fieldCount;
      if (i < count && text[i] == ',') {
        ++i;
        continue;
      }
      if (i < count) {
        i = AfterLineBreak(text, count, i);
        ++line;
      }
      break;
    }
    table->rows_.push_back(row);
  }
  return CsvProblem{};
}

// A CSV reader for the files that browsers and password keepers write
// (RFC 4180 and what the wild adds to it): fields separated by commas,
// records by CRLF, LF or a lone CR; a field in double quotes may hold
// commas, line breaks and doubled quotes ("" for one). Empty lines are
// skipped. A quote inside an unquoted field, or text after a closing quote,
// is taken as it stands.
#pragma once

#include "store/secret_buffers.h"

#include <cstddef>
#include <string_view>
#include <vector>

// Why a CSV file is refused; the UI names the reason (and the line).
enum class CsvError {
  kNone,
  kUnreadable,     // the file could not be read (missing, no access)
  kTooLarge,       // the file is larger than kMaxCsvFileBytes
  kNotText,        // the bytes are not text (a NUL byte, an undecodable sequence)
  kBrokenUtf8,     // UTF-8 with bytes that are not UTF-8 among it; line: the first such byte's
  kNoHeader,       // no record at all: an empty file, or nothing but empty lines
  kUnclosedQuote,  // a quoted field still open at the end of the file; line: where its record begins
  kExtraField,     // a record with a non-empty field beyond the header's last; line: where it begins
  kUnknownHeader,  // the header names no user-name column or no password column; line: the header's
};

// What went wrong, and on which line (1-based, counted as an editor counts
// them: CRLF, LF and a lone CR each end one line); line 0 where no line is meant.
struct CsvProblem {
  CsvError error = CsvError::kNone;
  int line = 0;
  bool ok() const { return error == CsvError::kNone; }
};

// The parsed records of a CSV text. Every field's text lives in one buffer
// that is wiped when the table goes.
class CsvTable {
 public:
  std::size_t RowCount() const { return rows_.size(); }
  std::size_t FieldCount(std::size_t row) const { return rows_[row].fieldCount; }
  // Field i of a row; the empty text for a field that the row does not have.
  std::string_view Field(std::size_t row, std::size_t i) const;
  // The line on which the row begins.
  int Line(std::size_t row) const { return rows_[row].line; }

 private:
  friend CsvProblem ParseCsv(const char* text, std::size_t count, CsvTable* table);
  struct Span {
    std::size_t offset, size;
  };
  struct Row {
    std::size_t firstField, fieldCount;
    int line;
  };
  SecretBytes text_;  // the fields' texts, one after the other
  std::vector<Span> fields_;
  std::vector<Row> rows_;
};

// Parses text (UTF-8, the byte-order mark left out) into table, which it
// empties first. On failure (kUnclosedQuote) the table is empty again.
CsvProblem ParseCsv(const char* text, std::size_t count, CsvTable* table);

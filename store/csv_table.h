// A CSV reader for the files that browsers and password keepers write
// (RFC 4180 and what the wild adds to it): fields separated by commas,
// records by CRLF, LF or a lone CR; a field in double quotes may hold
// commas, line breaks and doubled quotes ("" for one). Empty lines are
// skipped. A quote inside an unquoted field, or text after a closing quote,
// is taken as it stands.
#pragma once

#include "store/secret_buffers.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The most records a file may hold below its header. A keeper's export
// holds hundreds or thousands; a file with more is not one, and reading it
// would hold the window for long.
constexpr std::size_t kMaxCsvRecords = 100000;

// The most fields one record (the header among them) may have. Exports
// write five to a few dozen columns.
constexpr std::size_t kMaxCsvFields = 500;

// Why a CSV file is refused; the UI names the reason (and the line).
enum class CsvError {
  kNone,
  kUnreadable,      // the file could not be read (missing, no access)
  kTooLarge,        // the file is larger than kMaxCsvFileBytes
  kNotText,         // the bytes are not text (a NUL byte, an undecodable sequence)
  kBrokenUtf8,      // UTF-8 with bytes that are not UTF-8 among it; line: the first such byte's
  kNoHeader,        // no record at all: an empty file, or nothing but empty lines
  kUnclosedQuote,   // a quoted field still open at the end of the file; line: where its record begins
  kExtraField,      // a record with a non-empty field beyond the header's last; line: where it begins
  kUnknownHeader,   // the header names no user-name column or no password column; line: the header's
  kTooManyRecords,  // more than kMaxCsvRecords records below the header; line: where the first too many begins
  kTooManyFields,   // a record with more than kMaxCsvFields fields; line: where it begins
};

// What went wrong, and on which line (1-based, counted as an editor counts
// them: CRLF, LF and a lone CR each end one line); line 0 where no line is meant.
struct CsvProblem {
  CsvError error = CsvError::kNone;
  int line = 0;
  bool ok() const { return error == CsvError::kNone; }
};

// The parsed records of a CSV text. The fields' texts stand one after the
// other in one buffer, each ended by a NUL (a decoded text holds none), so
// that a record costs a few bytes beyond its text and a field none; the
// buffer is wiped when the table goes. The fields of the record read last
// are indexed on the way, so that reading a record's fields in any order
// takes one pass over it. One thread at a time.
class CsvTable {
 public:
  std::size_t RowCount() const { return rows_.size(); }
  std::size_t FieldCount(std::size_t row) const { return rows_[row].fieldCount; }
  // Field i of a row; the empty text for a field that the row does not have.
  std::string_view Field(std::size_t row, std::size_t i) const;
  // The line on which the row begins.
  int Line(std::size_t row) const { return rows_[row].line; }

  // Where a field's text (a view that Field gave) begins in the buffer.
  std::size_t OffsetOf(std::string_view field) const { return static_cast<std::size_t>(field.data() - text_.data()); }
  // The buffer's bytes: every field's text, each ended by a NUL.
  const char* TextData() const { return text_.data(); }
  // Writes count bytes (no NUL among them) over the buffer at offset, within
  // one field: a field's text shaped in place, never longer than it was.
  void Overwrite(std::size_t offset, const char* bytes, std::size_t count);
  // Hands the buffer over; the table is empty afterwards.
  SecretBytes TakeText();

 private:
  friend CsvProblem ParseCsv(SecretBytes* text, CsvTable* table);
  struct Row {
    std::size_t start;         // where its first field begins in text_
    std::uint32_t fieldCount;  // at most kMaxCsvFields
    int line;
  };
  void Clear();
  SecretBytes text_;  // the fields' texts, each ended by a NUL
  std::vector<Row> rows_;
  mutable std::size_t indexedRow_ = static_cast<std::size_t>(-1);  // whose fields starts_ holds; -1: none
  mutable std::vector<std::size_t> starts_;  // where each of its fields begins, and one past the last's NUL
};

// Parses text (UTF-8, the byte-order mark left out) into table, which it
// empties first. On failure the table is empty again.
CsvProblem ParseCsv(const char* text, std::size_t count, CsvTable* table);

// The same for a text that the table takes over and parses in place: no
// second copy of it is made. text is empty afterwards.
CsvProblem ParseCsv(SecretBytes* text, CsvTable* table);

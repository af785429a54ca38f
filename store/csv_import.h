// Records in from the CSV files that browsers and other password keepers
// export. The steps, each its own function so that the window can ask the
// user between them:
//
//   SecretBytes bytes;                     // the file's bytes, wiped when let go
//   CsvProblem p = ReadCsvFile(path, &bytes);
//   SecretRecords stored;                  // what the vault holds, to compare against
//   ReadStoreRecords(&stored);             // (csv_store.h)
//   CsvImportPlan plan;
//   if (p.ok()) p = PlanCsvImport(bytes, stored.records(), automaticName, &plan);
//   ... ask with plan's counts ...
//   StorePlannedRecords(plan.add);        // (csv_store.h), all or nothing
//
// Every text on the way (bytes, decoded text, parsed fields, planned
// records) lives in an owner that wipes it when it is let go.
#pragma once

#include "store/csv_table.h"
#include "store/csv_text.h"
#include "store/new_vault.h"
#include "store/planned_records.h"
#include "store/record_text_rules.h"
#include "store/secret_buffers.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The largest file an import reads (far more than any keeper's export).
constexpr std::size_t kMaxCsvFileBytes = 64u << 20;

// The most UTF-16 code units a kept cell (name, user name, password) may
// hold: the cell editor's limit.
constexpr std::size_t kMaxCsvCellUnits = kMaxRecordTextUnits;

// The columns an import looks for in the header.
enum class CsvColumn { kName, kUrl, kUserName, kPassword, kNotes, kOneTimePassword };
constexpr int kCsvColumnKinds = 6;

// Where each column stands in the header (0-based), -1 where it has none.
// A header may have several notes columns (Bitwarden: notes and fields).
struct CsvColumns {
  int name = -1, url = -1, userName = -1, password = -1, oneTimePassword = -1;
  std::vector<int> notes;
  std::size_t headerFields = 0;  // how many fields the header has
};

// The header names (lower case, the header's own trimmed and compared
// without regard to ASCII case) by which a column is found, the most wanted
// first: where a header holds two of them, the earlier wins.
const std::vector<std::string>& CsvColumnNames(CsvColumn column);

// The same names in one line, for a message: "username, login_username, ...".
std::string CsvColumnNameList(CsvColumn column);

// Whether no field of row 0 bears the name of any column: a first line that
// is a record rather than a header.
bool IsCsvHeaderless(const CsvTable& table);

// Finds the columns in row 0 of table (a U+FEFF at the start of a field left
// out, as white space around it is). kUnknownHeader (line: the header's)
// when it has no user-name column or no password column; columns then tells
// which of the two is missing (-1). kNoHeader for a table without rows.
CsvProblem FindCsvColumns(const CsvTable& table, CsvColumns* columns);

// What an import will do, counted for the question asked before it. Every
// text is shaped as a typed one (record_text_rules.h), but a password is
// kept as the file holds it; a name that is a web address becomes its host.
// A row is a duplicate when a stored record or an earlier row has its user
// name and password under its name, or under a name made unique from it, so
// that an export, or a file imported before, adds nothing. An added record
// whose name is taken gets its user name after the name, "ovh.com (bob)",
// and where that is taken too a number, "ovh.com (bob) (2)".
struct CsvImportPlan {
  PlannedRecords add;                         // the records to store, in the file's order
  CsvEncoding encoding = CsvEncoding::kUtf8;  // what the file was read in

  int rows = 0;              // records read below the header (empty lines not counted)
  int skippedEmpty = 0;      // neither a user name nor a password: notes, cards, empty entries
  int skippedDuplicate = 0;  // name, user name and password all equal to a stored record or an earlier row
  int skippedTooLong = 0;    // name, user name or password over kMaxCsvCellUnits UTF-16 code units
  int renamed = 0;           // added records whose name another record bore, made unique

  // Of the records added, how many carried texts that the vault does not
  // keep (skipped rows are not counted here):
  int droppedNotes = 0;             // a non-empty notes column
  int droppedUrls = 0;              // a URL that did not become the name
  int droppedOneTimePasswords = 0;  // a one-time-password secret (TOTP)
};

// Reads the whole file at path (UTF-8) into bytes. kUnreadable or kTooLarge
// on failure, with bytes empty. Out of memory it throws std::bad_alloc,
// bytes empty. (So do the steps below: whatever they held is wiped.)
CsvProblem ReadCsvFile(const std::string& path, SecretBytes* bytes);

// Decodes, parses and plans in one: the records of a file's bytes that an
// import adds to a vault holding stored, and why the others are skipped.
// fallbackName names a record whose row has neither a name nor a URL (the
// window passes its automatic record name). On failure the plan is empty.
CsvProblem PlanCsvImport(const SecretBytes& bytes, const std::vector<VaultRecord>& stored,
                         const std::string& fallbackName, CsvImportPlan* plan);

// The same for a table already parsed (row 0 its header).
CsvProblem PlanCsvImport(const CsvTable& table, const std::vector<VaultRecord>& stored, const std::string& fallbackName,
                         CsvImportPlan* plan);

// The host of a URL, as a record's name: "scheme://user@host:port/path" and
// a bare "host/path" both give host; empty when there is none, or when it
// holds white space (a text that is no URL).
std::string_view UrlHost(std::string_view url);

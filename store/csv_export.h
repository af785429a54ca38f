// Records out: a CSV file that browsers and other password keepers import.
// UTF-8 with a byte-order mark (so that a spreadsheet program shows Chinese
// text), CRLF line ends, the header "name,url,username,password,note" that
// Chrome and Edge write, url and note left empty. The file holds every
// password in the clear: it is written under a temporary name beside its
// place and renamed into it only when whole and on the disk, and on failure
// nothing of it is left.
#pragma once

#include "store/file_steps.h"
#include "store/new_vault.h"
#include "store/secret_buffers.h"

#include <string>
#include <vector>

// The header line (without its CRLF).
constexpr const char* kCsvExportHeader = "name,url,username,password,note";

// The bytes of an export of records, in their order, into out (emptied
// first). A field is quoted only where it must be: when it holds a comma, a
// quote (doubled inside), a CR or LF, or begins or ends with a space or tab.
void BuildCsvExport(const std::vector<VaultRecord>& records, SecretBytes* out);

// Writes bytes to a new file in path's folder under a temporary name,
// flushes it to the disk and renames it to path, replacing a file there.
// False when any step failed: then path is as it was and the temporary file
// is gone, its bytes overwritten first, unless leftBehind (if given) names
// it: it could not be removed. notes (if given) note the temporary file
// while it exists.
bool WriteFileInPlace(const std::string& path, const SecretBytes& bytes, const UnfinishedFileNotes* notes = nullptr,
                      std::string* leftBehind = nullptr);

// Whether the file at path is an unfinished export: named as the temporary
// files of WriteFileInPlace are, and beginning as an export does (or
// holding nothing but zeros, as one overwritten is left).
bool IsUnfinishedExport(const std::string& path);

// How ExportVaultCsv ended.
enum class CsvExportOutcome {
  kWritten,     // the file holds every record of the vault
  kUnreadable,  // the vault could not be read (busy, damaged): nothing was written
  kNotWritten,  // the file could not be written (no access, disk full): path is as it was
  kLeftBehind,  // the same, but the unfinished file could not be removed: leftBehind names it
};

// Exports every record of the store's open vault, in row-id order, to path
// (UTF-8). records (if given) becomes how many it holds; notes and
// leftBehind as for WriteFileInPlace. A vault that could not be read leaves
// its reason in LastResultCode().
CsvExportOutcome ExportVaultCsv(const std::string& path, int* records = nullptr,
                                const UnfinishedFileNotes* notes = nullptr, std::string* leftBehind = nullptr);

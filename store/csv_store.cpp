#include "store/csv_store.h"

#include "store/csv_export.h"
#include "store/engine_access.h"

#include <cstdlib>
#include <string>

namespace {

void CollectRecord(void* context, int count, const char* const* values, const int* lengths) {
  if (count != 4) return;
  SecretRecords* records = static_cast<SecretRecords*>(context);
  records->Add(values[1], static_cast<std::size_t>(lengths[1]), values[2], static_cast<std::size_t>(lengths[2]),
               values[3], static_cast<std::size_t>(lengths[3]), std::strtoll(values[0], nullptr, 10));
}

void IgnoreRow(void*, int, const char* const*, const int*) {}

}  // namespace

bool ReadStoreRecords(SecretRecords* records) {
  records->Clear();
  if (QueryStatement("select ROWID,passwordname,username,password from password order by ROWID", {}, CollectRecord,
                     records)) {
    return true;
  }
  records->Clear();
  return false;
}

bool StoreImportedRecords(const std::vector<VaultRecord>& records) {
  if (records.empty()) return true;
  // Written at once: no other connection can slip a change in between.
  if (!ExecStatement("BEGIN IMMEDIATE")) return false;
  bool ok = true;
  for (std::size_t i = 0; ok && i < records.size(); ++i) {
    const VaultRecord& r = records[i];
    // Copied straight into place (a list initialiser would leave copies behind).
    std::vector<std::string> params;
    params.reserve(3);
    params.emplace_back(r.name);
    params.emplace_back(r.userName);
    params.emplace_back(r.password);
    ok = ExecStatement("insert into password(passwordname,username,password) values(?1,?2,?3)", params);
    for (std::string& text : params) WipeString(text);
  }
  if (ok) ok = ExecStatement("COMMIT");
  // A failed commit may have rolled back by itself; this then fails, silently.
  if (!ok) QueryStatement("ROLLBACK", {}, IgnoreRow, nullptr);
  return ok;
}

CsvExportOutcome ExportVaultCsv(const std::string& path, int* records, const UnfinishedFileNotes* notes,
                                std::string* leftBehind) {
  if (records != nullptr) *records = 0;
  SecretRecords stored;
  if (!ReadStoreRecords(&stored)) return CsvExportOutcome::kUnreadable;
  SecretBytes bytes;
  BuildCsvExport(stored.records(), &bytes);
  std::string left;
  if (!WriteFileInPlace(path, bytes, notes, &left)) {
    if (left.empty()) return CsvExportOutcome::kNotWritten;
    if (leftBehind != nullptr) *leftBehind = left;
    return CsvExportOutcome::kLeftBehind;
  }
  if (records != nullptr) *records = static_cast<int>(stored.size());
  return CsvExportOutcome::kWritten;
}

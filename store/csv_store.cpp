#include "store/csv_store.h"

#include "store/csv_export.h"
#include "store/engine_access.h"

#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

namespace {

struct Collected {
  SecretRecords* records;
  bool outOfMemory;  // a record could not be added: the rest are passed over
};

// Called from within the query, which must run to its end (an exception
// would leave its statement open): running out of memory is told afterwards.
void CollectRecord(void* context, int count, const char* const* values, const int* lengths) {
  Collected* collected = static_cast<Collected*>(context);
  if (count != 4 || collected->outOfMemory) return;
  try {
    collected->records->Add(values[1], static_cast<std::size_t>(lengths[1]), values[2],
                            static_cast<std::size_t>(lengths[2]), values[3], static_cast<std::size_t>(lengths[3]),
                            std::strtoll(values[0], nullptr, 10));
  } catch (const std::bad_alloc&) {
    collected->outOfMemory = true;
  }
}

void IgnoreRow(void*, int, const char* const*, const int*) {}

}  // namespace

bool ReadStoreRecords(SecretRecords* records) {
  records->Clear();
  Collected collected{records, false};
  const bool read = QueryStatement("select ROWID,passwordname,username,password from password order by ROWID", {},
                                   CollectRecord, &collected);
  if (!read || collected.outOfMemory) records->Clear();
  if (collected.outOfMemory) throw std::bad_alloc();
  return read;
}

bool LastFailureWasBusy() { return UnreadableNow(LastResultCode()); }

namespace {

// Copies text into to, wiping first what to held where to must grow (a
// longer text than it has room for would leave the old block unwiped).
void AssignInPlace(std::string_view text, std::string* to) {
  if (text.size() > to->capacity()) {
    WipeString(*to);
    std::string larger;
    larger.reserve(text.size());
    to->swap(larger);
  }
  to->assign(text.data(), text.size());
}

// Stores count records in one transaction; record(i, params) puts record
// i's three texts into params (with AssignInPlace: a list initialiser would
// leave copies behind).
template <typename Texts>
bool StoreInOneStep(std::size_t count, Texts record) {
  if (count == 0) return true;
  // Written at once: no other connection can slip a change in between.
  if (!ExecStatement("BEGIN IMMEDIATE")) return false;
  bool ok = true;
  std::vector<std::string> params;
  try {
    params.resize(3);
    for (std::size_t i = 0; ok && i < count; ++i) {
      record(i, &params);
      ok = ExecStatement("insert into password(passwordname,username,password) values(?1,?2,?3)", params);
    }
  } catch (const std::bad_alloc&) {
    // Out of memory part of the way: none of it stays, and the copies go.
    for (std::string& text : params) WipeString(text);
    QueryStatement("ROLLBACK", {}, IgnoreRow, nullptr);
    throw;
  }
  for (std::string& text : params) WipeString(text);
  if (ok) ok = ExecStatement("COMMIT");
  // A failed commit may have rolled back by itself; this then fails, silently.
  if (!ok) QueryStatement("ROLLBACK", {}, IgnoreRow, nullptr);
  return ok;
}

}  // namespace

bool StoreImportedRecords(const std::vector<VaultRecord>& records) {
  return StoreInOneStep(records.size(), [&](std::size_t i, std::vector<std::string>* params) {
    AssignInPlace(records[i].name, &(*params)[0]);
    AssignInPlace(records[i].userName, &(*params)[1]);
    AssignInPlace(records[i].password, &(*params)[2]);
  });
}

bool StorePlannedRecords(const PlannedRecords& records) {
  SecretBytes name;  // put together, wiped when it goes
  return StoreInOneStep(records.size(), [&](std::size_t i, std::vector<std::string>* params) {
    records.NameOf(i, &name);
    AssignInPlace(name.str(), &(*params)[0]);
    AssignInPlace(records.UserName(i), &(*params)[1]);
    AssignInPlace(records.Password(i), &(*params)[2]);
  });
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

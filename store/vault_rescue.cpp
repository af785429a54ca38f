#include "store/vault_rescue.h"

#include "store/backup_merge.h"
#include "store/backup_records.h"
#include "store/engine_access.h"
#include "store/file_steps.h"
#include "store/local_time_stamp.h"
#include "store/vault_backups.h"

#include "base/secure_wipe.h"
#include "base/utf8_text.h"
#include "codec/page_codec.h"

#include <sqlite3.h>
#include <sqlite3recover.h>

#include <cstring>
#include <set>

namespace {

constexpr int kMostCopiesPerSecond = 1000;

// Runs one statement of the recovered database's script on the scratch
// database. A statement that fails there (a table whose recovered schema
// does not parse, say) costs only its own rows.
int RunRecoveredStatement(void* scratch, const char* sql) {
  const int rc = sqlite3_exec(static_cast<sqlite3*>(scratch), sql, nullptr, nullptr, nullptr);
  return rc == SQLITE_NOMEM || rc == SQLITE_FULL ? rc : SQLITE_OK;
}

// Whether bytes are UTF-8 as the store writes it: well formed, no NUL.
bool IsStoredText(const unsigned char* bytes, int length) {
  const char* text = reinterpret_cast<const char*>(bytes);
  const std::size_t count = static_cast<std::size_t>(length);
  return std::memchr(text, 0, count) == nullptr && IsValidUtf8(text, count);
}

// The text of column i, when it reads as a stored text (a NULL as the empty text).
bool StoredTextOf(sqlite3_stmt* stmt, int i, std::string* out) {
  const int type = sqlite3_column_type(stmt, i);
  if (type == SQLITE_NULL) {
    out->clear();
    return true;
  }
  if (type != SQLITE_TEXT) return false;
  const unsigned char* text = sqlite3_column_text(stmt, i);
  const int length = sqlite3_column_bytes(stmt, i);
  if (text == nullptr || !IsStoredText(text, length)) return false;
  out->assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
  return true;
}

// Overwrites a record's texts, their whole buffers, and empties them.
void WipeRecord(VaultRecord& record) {
  for (std::string* text : {&record.name, &record.userName, &record.password}) WipeString(*text);
}

// Wipes every record of a vector when the scope ends, however it is left.
class WipedRecords {
 public:
  explicit WipedRecords(std::vector<VaultRecord>& records) : m_records(records) {}
  ~WipedRecords() {
    for (VaultRecord& record : m_records) WipeRecord(record);
  }
  WipedRecords(const WipedRecords&) = delete;
  WipedRecords& operator=(const WipedRecords&) = delete;

 private:
  std::vector<VaultRecord>& m_records;
};

// Adds the rows of (row id, name, user name, password) of the recovered
// table and of lost_and_found, in row-id order (a row id that is no integer
// counts as 0), the table's rows before lost_and_found's and each source in
// its own order among equal row ids; a row whose row id an earlier row has
// is left out. A source the scratch database lacks (its table was not
// recovered) adds nothing. The engine sorts; the vector is made as large as
// the rows first, and each record is read where it stays, so that no copy
// of a password is left behind in memory let go.
void TakeRows(sqlite3* scratch, std::vector<VaultRecord>* out) {
  std::string rows;
  for (const char* source : {"select ROWID as id,passwordname,username,password,0 as source,ROWID as seq from password",
                             "select id,c0,c1,c2,1 as source,ROWID as seq from lost_and_found where nfield=3"}) {
    sqlite3_stmt* probe = nullptr;
    const bool present = sqlite3_prepare_v2(scratch, source, -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    if (present) rows += (rows.empty() ? "" : " union all ") + std::string(source);
  }
  if (rows.empty()) return;
  sqlite3_stmt* stmt = nullptr;
  const std::string count = "select count(*) from (" + rows + ")";
  if (sqlite3_prepare_v2(scratch, count.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    out->reserve(out->size() + static_cast<std::size_t>(sqlite3_column_int64(stmt, 0)));
  }
  sqlite3_finalize(stmt);
  const std::string sorted =
      "select * from (" + rows + ") order by case when typeof(id)='integer' then id else 0 end,source,seq";
  if (sqlite3_prepare_v2(scratch, sorted.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return;
  std::set<long long> rowIds;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    out->emplace_back();
    VaultRecord& record = out->back();
    record.rowId = sqlite3_column_type(stmt, 0) == SQLITE_INTEGER ? sqlite3_column_int64(stmt, 0) : 0;
    if (!StoredTextOf(stmt, 1, &record.name) || !StoredTextOf(stmt, 2, &record.userName) ||
        !StoredTextOf(stmt, 3, &record.password) || (record.rowId > 0 && !rowIds.insert(record.rowId).second)) {
      WipeRecord(record);
      out->pop_back();
    }
  }
  sqlite3_finalize(stmt);
}

// Every page of the database open on keyed, as the engine reads them
// through the codec layer (decrypted under the connection's key), into a
// new memory database that the recovery reads. Nothing goes to disk. The
// header's two version bytes are set to those of a rollback-journal file:
// a page 1 that does not decrypt to a header leaves them random, and the
// engine refuses a database whose bytes say it needs a newer engine.
sqlite3* ReadPagesInMemory(sqlite3* keyed) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(keyed, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || file == nullptr ||
      file->pMethods == nullptr || file->pMethods->xLock(file, SQLITE_LOCK_SHARED) != SQLITE_OK) {
    return nullptr;
  }
  sqlite3_int64 size = 0;
  unsigned char* pages = nullptr;
  bool ok = file->pMethods->xFileSize(file, &size) == SQLITE_OK && size >= kCodecPageSize;
  size -= size % kCodecPageSize;
  if (ok) ok = (pages = static_cast<unsigned char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(size)))) != nullptr;
  for (sqlite3_int64 at = 0; ok && at < size; at += kCodecPageSize) {
    ok = file->pMethods->xRead(file, pages + at, kCodecPageSize, at) == SQLITE_OK;
  }
  file->pMethods->xUnlock(file, SQLITE_LOCK_NONE);
  sqlite3* memory = nullptr;
  if (ok) {
    pages[18] = pages[19] = 1;
    ok = sqlite3_open(":memory:", &memory) == SQLITE_OK;
  }
  if (ok) {
    ok = sqlite3_deserialize(memory, "main", pages, size, size,
                             SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) == SQLITE_OK;
    pages = nullptr;  // the memory database owns them now, also when that failed
  }
  sqlite3_free(pages);
  if (!ok) {
    sqlite3_close(memory);
    return nullptr;
  }
  return memory;
}

// What the recovery extension reads from db, as a database of its own in
// memory: the tables it could place, and lost_and_found for the rows on
// pages it could not; null when the recovery failed.
sqlite3* RecoverIntoScratch(sqlite3* db) {
  sqlite3* scratch = nullptr;
  if (sqlite3_open(":memory:", &scratch) != SQLITE_OK) {
    sqlite3_close(scratch);
    return nullptr;
  }
  sqlite3_recover* recovery = sqlite3_recover_init_sql(db, "main", RunRecoveredStatement, scratch);
  char lostAndFound[] = "lost_and_found";
  bool ok = recovery != nullptr &&
            sqlite3_recover_config(recovery, SQLITE_RECOVER_LOST_AND_FOUND, lostAndFound) == SQLITE_OK &&
            sqlite3_recover_run(recovery) == SQLITE_OK;
  if (sqlite3_recover_finish(recovery) != SQLITE_OK) ok = false;
  if (!ok) {
    sqlite3_close(scratch);
    return nullptr;
  }
  return scratch;
}

// The same for the vault at dbPath, read through a connection keyed as the
// store's.
sqlite3* OpenPagesInMemory(const std::string& dbPath) {
  sqlite3* file = OpenKeyedLikeStore(dbPath.c_str(), SQLITE_OPEN_READONLY);
  sqlite3* pages = file != nullptr ? ReadPagesInMemory(file) : nullptr;
  sqlite3_close(file);
  return pages;
}

// Adds to records those of the newest backup of dbPath that opens under the
// store's key and whose names records lack, telling sources about it.
bool AddFromNewestBackup(const std::string& dbPath, const std::string& marker, std::vector<VaultRecord>* records,
                         RescueSources* sources) {
  std::vector<VaultRecord> backup;
  const WipedRecords wipedBackup(backup);
  for (const VaultBackup& each : ListBackups(dbPath)) {
    if (!ReadBackupRecords(each.path, marker, &backup)) {
      ++sources->backupsNotOpening;
      continue;
    }
    std::vector<VaultRecord> merged;
    const WipedRecords wipedMerged(merged);
    sources->fromBackup = MergeBackupRecords(*records, backup, &merged);
    sources->backupStamp = each.stamp;
    // The vectors trade their buffers: no record is copied or moved.
    records->swap(merged);
    return true;
  }
  return false;
}

bool PutInPlace(void* dbPath) { return PutVaultInPlace(*static_cast<const std::string*>(dbPath)); }

}  // namespace

std::string UnfinishedCopyPath(const std::string& dbPath) { return dbPath + ".damaged.new"; }

std::string KeepDamagedCopy(const std::string& dbPath, bool* earlier) {
  if (earlier != nullptr) *earlier = false;
  const std::string journal = dbPath + "-journal";
  const bool withJournal = NameTaken(journal);
  const std::string prefix = dbPath + ".damaged-";
  for (const std::string& copy : FilesNamedLike(prefix)) {
    if (copy.size() >= 8 && copy.compare(copy.size() - 8, 8, "-journal") == 0) continue;
    if (SameContent(dbPath, copy) &&
        (withJournal ? SameContent(journal, copy + "-journal") : !NameTaken(copy + "-journal"))) {
      if (earlier != nullptr) *earlier = true;
      return copy;
    }
  }
  const std::string unfinished = UnfinishedCopyPath(dbPath);
  const std::string unfinishedJournal = unfinished + "-journal";
  const auto removeUnfinished = [&] {
    const bool journalGone = RemoveFileNamed(unfinishedJournal);
    return RemoveFileNamed(unfinished) && journalGone;
  };
  // What a copy cut short left goes first.
  if (!removeUnfinished()) return std::string();
  if (!CopyToNewFile(dbPath, unfinished) || (withJournal && !CopyToNewFile(journal, unfinishedJournal))) {
    removeUnfinished();
    return std::string();
  }
  const std::string base = prefix + LocalTimeStamp();
  for (int n = 1; n <= kMostCopiesPerSecond; ++n) {
    const std::string copy = n == 1 ? base : base + "-" + std::to_string(n);
    if (NameTaken(copy) || NameTaken(copy + "-journal")) continue;
    if (withJournal && !RenameWithoutReplacing(unfinishedJournal, copy + "-journal")) break;
    if (!RenameWithoutReplacing(unfinished, copy)) {
      if (withJournal) RemoveFileNamed(copy + "-journal");
      break;
    }
    return copy;
  }
  removeUnfinished();
  return std::string();
}

bool RecoverRecords(sqlite3* db, std::vector<VaultRecord>* out) {
  out->clear();
  sqlite3* scratch = RecoverIntoScratch(db);
  if (scratch == nullptr) return false;
  TakeRows(scratch, out);
  sqlite3_close(scratch);
  return true;
}

bool MarkerSurvives(const std::string& dbPath, const std::string& marker) {
  sqlite3* pages = OpenPagesInMemory(dbPath);
  sqlite3* scratch = pages != nullptr ? RecoverIntoScratch(pages) : nullptr;
  sqlite3_close(pages);
  bool found = false;
  for (const char* sql : {"select 1 from key where key=?1", "select 1 from lost_and_found where nfield=1 and c0=?1"}) {
    sqlite3_stmt* stmt = nullptr;
    if (scratch != nullptr && sqlite3_prepare_v2(scratch, sql, -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_bind_text64(stmt, 1, marker.data(), marker.size(), SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      found = true;
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(scratch);
  return found;
}

RescueOutcome RescueStoreVault(const std::string& dbPath, const std::string& marker, int* rescued,
                               RescueSources* sources) {
  *rescued = 0;
  RescueSources found;
  if (sources != nullptr) *sources = found;
  // The engine rolls a hot journal back at every read of the store, so one
  // still there is another program's change in progress, or one the engine
  // could not play back: the pages may be half of a change, and putting a
  // new vault in place would take the journal away.
  if (NameTaken(dbPath + "-journal")) return kRescueJournalBeside;
  std::vector<VaultRecord> records;
  const WipedRecords wiped(records);
  sqlite3* pages = OpenPagesInMemory(dbPath);
  bool ok = pages != nullptr && RecoverRecords(pages, &records);
  sqlite3_close(pages);
  if (!ok) return kRescueFailed;
  found.fromFile = static_cast<int>(records.size());
  AddFromNewestBackup(dbPath, marker, &records, &found);
  if (!BuildVaultBeside(dbPath, AttachStoreKey, marker, records)) return kRescueFailed;
  std::string path = dbPath;
  switch (ReopenAround(dbPath.c_str(), PutInPlace, &path)) {
    case kReopened: break;
    case kNotReplaced: return kRescueFailed;
    case kNotReplacedNotReopened: return kRescueFailedNotReopened;
    case kReplacedNotReopened:
      *rescued = static_cast<int>(records.size());
      if (sources != nullptr) *sources = found;
      return kRescueNotReopened;
  }
  *rescued = static_cast<int>(records.size());
  if (sources != nullptr) *sources = found;
  return kRescued;
}

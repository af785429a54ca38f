#include "store/backup_records.h"

#include "base/secure_wipe.h"
#include "store/engine_access.h"

#include <sqlite3.h>

namespace {

// A read-only connection keyed as the store's on path, or null, closed when
// the scope ends.
class BackupConnection {
 public:
  explicit BackupConnection(const std::string& path) : m_db(OpenKeyedLikeStore(path.c_str(), SQLITE_OPEN_READONLY)) {}
  ~BackupConnection() { sqlite3_close(m_db); }
  BackupConnection(const BackupConnection&) = delete;
  BackupConnection& operator=(const BackupConnection&) = delete;

  sqlite3* db() const { return m_db; }

 private:
  sqlite3* m_db;
};

// Puts the text of column i (the empty text for a NULL) into out, in place.
void TakeText(sqlite3_stmt* stmt, int i, std::string* out) {
  const unsigned char* text = sqlite3_column_text(stmt, i);
  if (text == nullptr) return out->clear();
  out->assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
}

void WipeRecords(std::vector<VaultRecord>* records) {
  for (VaultRecord& record : *records) {
    for (std::string* text : {&record.name, &record.userName, &record.password}) WipeString(*text);
  }
  records->clear();
}

// Whether the marker row of the database open on db reads as marker.
bool MarkerReads(sqlite3* db, const std::string& marker) {
  sqlite3_stmt* stmt = nullptr;
  bool found = false;
  if (db != nullptr && sqlite3_prepare_v2(db, "select key from key", -1, &stmt, nullptr) == SQLITE_OK) {
    std::string text;
    while (!found && sqlite3_step(stmt) == SQLITE_ROW) {
      TakeText(stmt, 0, &text);
      found = text == marker;
    }
  }
  sqlite3_finalize(stmt);
  return found;
}

long long CountRows(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  long long count = -1;
  if (sqlite3_prepare_v2(db, "select count(*) from password", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    count = sqlite3_column_int64(stmt, 0);
  }
  sqlite3_finalize(stmt);
  return count;
}

}  // namespace

bool ReadBackupRecords(const std::string& path, const std::string& marker, std::vector<VaultRecord>* out) {
  WipeRecords(out);
  const BackupConnection backup(path);
  if (!MarkerReads(backup.db(), marker)) return false;
  // The vector is made as large as the rows first and each record is read
  // where it stays, so that no copy of a password is left behind in memory
  // let go.
  const long long count = CountRows(backup.db());
  if (count < 0) return false;
  out->reserve(static_cast<std::size_t>(count));
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(backup.db(), "select ROWID,passwordname,username,password from password order by ROWID",
                              -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    // More rows than counted: the file changed under the read.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW && out->size() < out->capacity()) {
      out->emplace_back();
      VaultRecord& record = out->back();
      record.rowId = sqlite3_column_int64(stmt, 0);
      TakeText(stmt, 1, &record.name);
      TakeText(stmt, 2, &record.userName);
      TakeText(stmt, 3, &record.password);
    }
  }
  sqlite3_finalize(stmt);
  if (rc == SQLITE_DONE) return true;
  WipeRecords(out);
  return false;
}

int CountBackupRecords(const std::string& path, const std::string& marker) {
  const BackupConnection backup(path);
  if (!MarkerReads(backup.db(), marker)) return -1;
  // Every leaf of the table is read: a damaged page among them fails the count.
  const long long count = CountRows(backup.db());
  return count >= 0 && count <= 0x7fffffff ? static_cast<int>(count) : -1;
}

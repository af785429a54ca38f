/*
 * Builds an SQLite database in one transaction under a side name and gives it the vault's name
 * only once it is closed. CreateVaultFile runs both steps for a name nobody bears.
 * BuildVaultBeside and PutVaultInPlace split them, in that order, so that an existing vault stays
 * untouched until the replacement is whole.
 */
#include "store/new_vault.h"

#include "codec/codec.h"
#include "store/file_steps.h"

#include <functional>

namespace {

std::string JournalOf(const std::string& path) { return path + "-journal"; }

// Removes the file path through the engine's file layer; true when nothing
// is left under that name (a folder is never removed).
bool RemoveFile(const std::string& path) {
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  if (vfs == nullptr) return false;
  // The 1 asks for the folder to be synced as well, so that a deleted journal does not reappear
  // after a power cut. A file that was not there counts as removed.
  const int rc = vfs->xDelete(vfs, path.c_str(), 1);
  return rc == SQLITE_OK || rc == SQLITE_IOERR_DELETE_NOENT;
}

bool RemoveWithJournal(const std::string& path) {
  // The result is kept aside so that the file itself is tried even when its journal stays.
  const bool journalGone = RemoveFile(JournalOf(path));
  return RemoveFile(path) && journalGone;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// SQLITE_STATIC lets the engine read text where it stands, so the string must live unchanged until
// the statement has been stepped.
bool BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
}

bool InsertRecords(sqlite3* db, const std::vector<VaultRecord>& records) {
  sqlite3_stmt* stmt = nullptr;
  bool ok = sqlite3_prepare_v2(db, "insert into password(ROWID,passwordname,username,password) values(?1,?2,?3,?4)", -1,
                               &stmt, nullptr) == SQLITE_OK;
  for (std::size_t i = 0; ok && i < records.size(); ++i) {
    const VaultRecord& r = records[i];
    // A record without a row id of its own gets a new one.
    const int bound = r.rowId > 0 ? sqlite3_bind_int64(stmt, 1, r.rowId) : sqlite3_bind_null(stmt, 1);
    // Row ids 7, 0, 3 are stored as 7, 8, 3, since a null id becomes one more than the largest in
    // the table. An id that is already there fails the step, and with it the whole build.
    ok = bound == SQLITE_OK && BindText(stmt, 2, r.name) && BindText(stmt, 3, r.userName) &&
         BindText(stmt, 4, r.password) && sqlite3_step(stmt) == SQLITE_DONE;
    // Binding to a statement that has been stepped but not reset fails, so the next record needs
    // this.
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  return ok;
}

// Writes both tables, the marker row and the records into a new file at
// path, in one transaction, and reads the marker back. The connection is
// closed on return.
bool BuildVault(const std::string& path, const std::function<int(sqlite3*)>& attachKey, const std::string& marker,
                const std::vector<VaultRecord>& records) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
            attachKey(db) == SQLITE_OK && Exec(db, "BEGIN") && Exec(db, "create table key(key TEXT)") &&
            Exec(db, "create table password(passwordname TEXT,username TEXT,password TEXT)");
  sqlite3_stmt* stmt = nullptr;
  if (ok) {
    ok = sqlite3_prepare_v2(db, "insert into key(key) values(?1)", -1, &stmt, nullptr) == SQLITE_OK &&
         BindText(stmt, 1, marker) && sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  ok = ok && InsertRecords(db, records) && Exec(db, "COMMIT");
  if (ok) {
    ok = sqlite3_prepare_v2(db, "select key from key", -1, &stmt, nullptr) == SQLITE_OK &&
         sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0) != nullptr &&
         std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0))) == marker;
    // A statement left unfinalized would make sqlite3_close below return SQLITE_BUSY, and the
    // build would count as failed.
    sqlite3_finalize(stmt);
  }
  // Closing commits nothing more: a transaction still open is rolled back.
  return sqlite3_close(db) == SQLITE_OK && ok;
}

}  // namespace

std::string UnfinishedVaultPath(const std::string& dbPath) { return dbPath + ".new"; }

bool CreateVaultFile(const std::string& dbPath, const std::string& key, const std::string& marker) {
  // This check has to precede the removals: the journal of an existing vault may be needed to roll
  // it back.
  if (NameTaken(dbPath)) return false;
  const std::string unfinished = UnfinishedVaultPath(dbPath);
  if (!RemoveWithJournal(unfinished) || !RemoveFile(JournalOf(dbPath))) return false;
  const auto attachKey = [&key](sqlite3* db) { return sqlite3_key(db, key.data(), static_cast<int>(key.size())); };
  // The rename looks at the name again, so a file that appeared during the build is not replaced.
  if (!BuildVault(unfinished, attachKey, marker, {}) || !RenameWithoutReplacing(unfinished, dbPath)) {
    RemoveWithJournal(unfinished);
    return false;
  }
  return true;
}

bool BuildVaultBeside(const std::string& dbPath, int (*attachKey)(sqlite3* db), const std::string& marker,
                      const std::vector<VaultRecord>& records) {
  const std::string unfinished = UnfinishedVaultPath(dbPath);
  if (!RemoveWithJournal(unfinished)) return false;
  if (!BuildVault(unfinished, attachKey, marker, records)) {
    RemoveWithJournal(unfinished);
    return false;
  }
  return true;
}

bool PutVaultInPlace(const std::string& dbPath) {
  const std::string unfinished = UnfinishedVaultPath(dbPath);
  // With the rename first, a crash between the two steps could leave the old journal beside the
  // new vault, to be rolled back into it. If the journal cannot be removed, the rename is not
  // tried.
  if (!RemoveFile(JournalOf(dbPath)) || !RenameReplacing(unfinished, dbPath)) {
    RemoveWithJournal(unfinished);
    return false;
  }
  return true;
}

#include "store/new_vault.h"

#include "codec/codec.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#endif

namespace {

std::string JournalOf(const std::string& path) { return path + "-journal"; }

// Removes the file path through the engine's file layer; true when nothing
// is left under that name (a folder is never removed).
bool RemoveFile(const std::string& path) {
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  if (vfs == nullptr) return false;
  const int rc = vfs->xDelete(vfs, path.c_str(), 1);
  return rc == SQLITE_OK || rc == SQLITE_IOERR_DELETE_NOENT;
}

bool RemoveWithJournal(const std::string& path) {
  const bool journalGone = RemoveFile(JournalOf(path));
  return RemoveFile(path) && journalGone;
}

#ifdef _WIN32

std::wstring Wide(const std::string& text) {
  const int units = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
  return wide;
}

// Whether anything bears the name; when that cannot be told, something does.
bool NameTaken(const std::string& path) {
  if (::GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD error = ::GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

// Gives the file at from the name to, unless something bears it already;
// returns once the new name is on the disk.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  return ::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
}

#else

bool NameTaken(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

void SyncFolderOf(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    // A file system without the flag: a second name, then the first one goes.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
  }
  SyncFolderOf(to);
  return true;
}

#endif

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Writes both tables and the marker row into a new file at path, in one
// transaction, and reads the marker back. The connection is closed on return.
bool BuildVault(const std::string& path, const std::string& key, const std::string& marker) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
            sqlite3_key(db, key.data(), static_cast<int>(key.size())) == SQLITE_OK && Exec(db, "BEGIN") &&
            Exec(db, "create table key(key TEXT)") &&
            Exec(db, "create table password(passwordname TEXT,username TEXT,password TEXT)");
  sqlite3_stmt* stmt = nullptr;
  if (ok) {
    ok = sqlite3_prepare_v2(db, "insert into key(key) values(?1)", -1, &stmt, nullptr) == SQLITE_OK &&
         sqlite3_bind_text(stmt, 1, marker.data(), static_cast<int>(marker.size()), SQLITE_STATIC) == SQLITE_OK &&
         sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  ok = ok && Exec(db, "COMMIT");
  if (ok) {
    ok = sqlite3_prepare_v2(db, "select key from key", -1, &stmt, nullptr) == SQLITE_OK &&
         sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0) != nullptr &&
         std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0))) == marker;
    sqlite3_finalize(stmt);
  }
  // Closing commits nothing more: a transaction still open is rolled back.
  return sqlite3_close(db) == SQLITE_OK && ok;
}

}  // namespace

std::string UnfinishedVaultPath(const std::string& dbPath) { return dbPath + ".new"; }

bool CreateVaultFile(const std::string& dbPath, const std::string& key, const std::string& marker) {
  if (NameTaken(dbPath)) return false;
  const std::string unfinished = UnfinishedVaultPath(dbPath);
  if (!RemoveWithJournal(unfinished) || !RemoveFile(JournalOf(dbPath))) return false;
  if (!BuildVault(unfinished, key, marker) || !RenameWithoutReplacing(unfinished, dbPath)) {
    RemoveWithJournal(unfinished);
    return false;
  }
  return true;
}

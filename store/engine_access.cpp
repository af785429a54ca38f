#include "store/engine_access.h"

#include "codec/codec.h"

#include <cstdio>

namespace {

sqlite3* g_pDb = nullptr;  // the store's one connection; null while closed
int g_lastResult = SQLITE_OK;
std::string g_path;  // what g_pDb has open

int keyLength(const std::string& key) { return static_cast<int>(key.size()); }

// Prepares sql and binds params as texts. Returns the engine's result code.
int prepareWithParams(const char* sql, const std::vector<std::string>& params, sqlite3_stmt** stmt) {
  *stmt = nullptr;
  int rc = sqlite3_prepare_v2(g_pDb, sql, -1, stmt, nullptr);
  for (std::size_t i = 0; rc == SQLITE_OK && i < params.size(); ++i) {
    rc = sqlite3_bind_text64(*stmt, static_cast<int>(i + 1), params[i].data(), params[i].size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8);
  }
  return rc;
}

}  // namespace

bool OpenDatabase(const char* path, const std::string& key) {
  g_path = path;
  if (sqlite3_open(path, &g_pDb) != SQLITE_OK) {
    std::fprintf(stderr, "Can't open database: %s\n", sqlite3_errmsg(g_pDb));
    sqlite3_close(g_pDb);
    g_pDb = nullptr;
    return false;
  }
  // A key that cannot be attached shows up as a wrong key at the marker.
  sqlite3_key(g_pDb, key.data(), keyLength(key));
  sqlite3_busy_timeout(g_pDb, kBusyTimeoutMs);
  return true;
}

bool UnreadableNow(int resultCode) {
  switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_FULL:
    case SQLITE_PERM: return true;
    default: return false;
  }
}

int LastResultCode() { return g_lastResult; }

const std::string& StorePath() { return g_path; }

int AttachStoreKey(sqlite3* db) {
  CodecKey* key = codecCopyKey(g_pDb);
  const int rc = codecAttachKey(db, key);
  codecFreeKey(key);
  return rc;
}

sqlite3* OpenKeyedLikeStore(const char* path, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path, &db, flags, nullptr) != SQLITE_OK || AttachStoreKey(db) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  return db;
}

ReopenResult ReopenAround(const char* path, bool (*replace)(void* context), void* context) {
  CodecKey* key = codecCopyKey(g_pDb);
  const bool stopped = WritesStopped();
  CloseDatabase();
  const bool replaced = replace(context);
  g_path = path;
  bool opened = sqlite3_open(path, &g_pDb) == SQLITE_OK && codecAttachKey(g_pDb, key) == SQLITE_OK;
  codecFreeKey(key);
  if (g_pDb != nullptr) sqlite3_busy_timeout(g_pDb, kBusyTimeoutMs);
  // A file put in place must read under the key before the store goes on
  // with it; the one left in place may be the damaged one, which need not.
  if (opened && replaced)
    opened = sqlite3_exec(g_pDb, "select count(*) from key", nullptr, nullptr, nullptr) == SQLITE_OK;
  // Never a handle that failed, or one without the key: nothing more is
  // read or written through it.
  if (!opened) CloseDatabase();
  if (stopped) StopWrites();
  if (!replaced) return opened ? kNotReplaced : kNotReplacedNotReopened;
  return opened ? kReopened : kReplacedNotReopened;
}

void StopWrites() { sqlite3_exec(g_pDb, "PRAGMA query_only=1", nullptr, nullptr, nullptr); }

bool WritesStopped() {
  if (g_pDb == nullptr) return true;
  sqlite3_stmt* stmt = nullptr;
  const bool stopped = sqlite3_prepare_v2(g_pDb, "PRAGMA query_only", -1, &stmt, nullptr) == SQLITE_OK &&
                       sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) != 0;
  sqlite3_finalize(stmt);
  return stopped;
}

bool ExecStatement(const char* sql, const std::vector<std::string>& params) {
  sqlite3_stmt* stmt = nullptr;
  int rc = prepareWithParams(sql, params, &stmt);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  g_lastResult = rc & 0xff;
  if (rc != SQLITE_OK) std::fprintf(stderr, "SQL error: %s\n", sqlite3_errmsg(g_pDb));
  return rc == SQLITE_OK;
}

bool QueryStatement(const char* sql, const std::vector<std::string>& params, RowCallback onRow, void* context) {
  sqlite3_stmt* stmt = nullptr;
  int rc = prepareWithParams(sql, params, &stmt);
  if (rc == SQLITE_OK) {
    const int count = sqlite3_column_count(stmt);
    std::vector<const char*> values(static_cast<std::size_t>(count));
    std::vector<int> lengths(static_cast<std::size_t>(count));
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      for (int i = 0; i < count; ++i) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        values[i] = text != nullptr ? text : "NULL";
        lengths[i] = text != nullptr ? sqlite3_column_bytes(stmt, i) : 4;
      }
      onRow(context, count, values.data(), lengths.data());
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  g_lastResult = rc & 0xff;
  return rc == SQLITE_OK;
}

long long LastInsertRowId() { return g_pDb != nullptr ? sqlite3_last_insert_rowid(g_pDb) : 0; }

int RekeyDatabase(const std::string& key) {
  if (g_pDb == nullptr) return SQLITE_MISUSE;
  return sqlite3_rekey(g_pDb, key.data(), keyLength(key));
}

void CloseDatabase() {
  sqlite3_close(g_pDb);
  g_pDb = nullptr;
}

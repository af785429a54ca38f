#include "store/engine_access.h"

#include "base/checks.h"
#include "codec/codec.h"

#include <atomic>
#include <cstdio>

namespace {

// The store's one connection and what it keeps between statements, used
// only by the thread that holds it.
struct StoreConnection {
  sqlite3* db = nullptr;       // null while closed
  std::string path;            // what db has open
  int lastResult = SQLITE_OK;  // of the last statement run through it
};
StoreConnection g_store;

// The thread that holds the connection; no thread while it is lent and not
// taken yet (or given back), or while no thread has used it since it closed.
std::atomic<std::thread::id> g_holder{std::thread::id()};
std::atomic<bool> g_lent{false};

// Every use of the connection starts here: the calling thread must hold it.
// A free connection (not lent, held by no thread) becomes the caller's.
StoreConnection& Connection() {
  const std::thread::id self = std::this_thread::get_id();
  std::thread::id holder = g_holder.load();
  if (holder == std::thread::id() && !g_lent.load()) {
    g_holder.compare_exchange_strong(holder, self);
    holder = g_holder.load();
  }
  ZARVIK_CHECK(holder == self && "the store's connection is used on a thread that does not hold it");
  return g_store;
}

void CloseConnection(StoreConnection& store) {
  sqlite3_close(store.db);
  store.db = nullptr;
}

int keyLength(const std::string& key) { return static_cast<int>(key.size()); }

// Prepares sql and binds params as texts. Returns the engine's result code.
int prepareWithParams(sqlite3* db, const char* sql, const std::vector<std::string>& params, sqlite3_stmt** stmt) {
  *stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, stmt, nullptr);
  for (std::size_t i = 0; rc == SQLITE_OK && i < params.size(); ++i) {
    rc = sqlite3_bind_text64(*stmt, static_cast<int>(i + 1), params[i].data(), params[i].size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8);
  }
  return rc;
}

}  // namespace

ConnectionLoan::ConnectionLoan() : m_lender(std::this_thread::get_id()) {
  Connection();
  ZARVIK_CHECK(!g_lent.load() && "the store's connection is lent already");
  g_lent = true;
  g_holder = std::thread::id();
}

ConnectionLoan::~ConnectionLoan() {
  ZARVIK_CHECK(m_lender == std::this_thread::get_id() && "a loan of the store's connection ends on another thread");
  ZARVIK_CHECK(g_holder.load() == std::thread::id() && "the store's connection was not given back");
  g_holder = m_lender;
  g_lent = false;
}

void ConnectionLoan::Take() {
  std::thread::id none;
  const bool taken = g_holder.compare_exchange_strong(none, std::this_thread::get_id());
  ZARVIK_CHECK(taken && "the store's connection is taken while another thread holds it");
  (void)taken;
}

void ConnectionLoan::GiveBack() {
  Connection();
  g_holder = std::thread::id();
}

bool OpenDatabase(const char* path, const std::string& key) {
  StoreConnection& store = Connection();
  store.path = path;
  if (sqlite3_open(path, &store.db) != SQLITE_OK) {
    std::fprintf(stderr, "Can't open database: %s\n", sqlite3_errmsg(store.db));
    sqlite3_close(store.db);
    store.db = nullptr;
    return false;
  }
  // A key that cannot be attached shows up as a wrong key at the marker.
  sqlite3_key(store.db, key.data(), keyLength(key));
  sqlite3_busy_timeout(store.db, kBusyTimeoutMs);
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

int LastResultCode() { return Connection().lastResult; }

const std::string& StorePath() { return Connection().path; }

int AttachStoreKey(sqlite3* db) {
  CodecKey* key = codecCopyKey(Connection().db);
  const int rc = codecAttachKey(db, key);
  codecFreeKey(key);
  return rc;
}

CodecKey* CopyStoreKey() { return codecCopyKey(Connection().db); }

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
  StoreConnection& store = Connection();
  CodecKey* key = codecCopyKey(store.db);
  const bool stopped = WritesStopped();
  CloseConnection(store);
  const bool replaced = replace(context);
  store.path = path;
  bool opened = sqlite3_open(path, &store.db) == SQLITE_OK && codecAttachKey(store.db, key) == SQLITE_OK;
  codecFreeKey(key);
  if (store.db != nullptr) sqlite3_busy_timeout(store.db, kBusyTimeoutMs);
  // A file put in place must read under the key before the store goes on
  // with it; the one left in place may be the damaged one, which need not.
  if (opened && replaced)
    opened = sqlite3_exec(store.db, "select count(*) from key", nullptr, nullptr, nullptr) == SQLITE_OK;
  // Never a handle that failed, or one without the key: nothing more is
  // read or written through it.
  if (!opened) CloseConnection(store);
  if (stopped) StopWrites();
  if (!replaced) return opened ? kNotReplaced : kNotReplacedNotReopened;
  return opened ? kReopened : kReplacedNotReopened;
}

void StopWrites() { sqlite3_exec(Connection().db, "PRAGMA query_only=1", nullptr, nullptr, nullptr); }

bool WritesStopped() {
  sqlite3* db = Connection().db;
  if (db == nullptr) return true;
  sqlite3_stmt* stmt = nullptr;
  const bool stopped = sqlite3_prepare_v2(db, "PRAGMA query_only", -1, &stmt, nullptr) == SQLITE_OK &&
                       sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) != 0;
  sqlite3_finalize(stmt);
  return stopped;
}

bool ExecStatement(const char* sql, const std::vector<std::string>& params) {
  StoreConnection& store = Connection();
  sqlite3_stmt* stmt = nullptr;
  int rc = prepareWithParams(store.db, sql, params, &stmt);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  store.lastResult = rc & 0xff;
  if (rc != SQLITE_OK) std::fprintf(stderr, "SQL error: %s\n", sqlite3_errmsg(store.db));
  return rc == SQLITE_OK;
}

bool QueryStatement(const char* sql, const std::vector<std::string>& params, RowCallback onRow, void* context) {
  StoreConnection& store = Connection();
  sqlite3_stmt* stmt = nullptr;
  int rc = prepareWithParams(store.db, sql, params, &stmt);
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
  store.lastResult = rc & 0xff;
  return rc == SQLITE_OK;
}

long long LastInsertRowId() {
  sqlite3* db = Connection().db;
  return db != nullptr ? sqlite3_last_insert_rowid(db) : 0;
}

int RekeyDatabase(const std::string& key) {
  sqlite3* db = Connection().db;
  if (db == nullptr) return SQLITE_MISUSE;
  return sqlite3_rekey(db, key.data(), keyLength(key));
}

void CloseDatabase() {
  CloseConnection(Connection());
  // A closed connection is no thread's: the next one to open it holds it.
  if (!g_lent.load()) g_holder = std::thread::id();
}

#include "store/password_check.h"

#include "codec/codec.h"
#include "store/engine_access.h"

#include <cstring>

PasswordCheck CheckStorePassword(const std::string& password, const std::string& marker) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(StorePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return PasswordCheck::kUnreadable;
  }
  // A key that cannot be attached reads no marker: a wrong password.
  sqlite3_key(db, password.data(), static_cast<int>(password.size()));
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "select key from key", -1, &stmt, nullptr);
  bool matches = false;
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const void* text = sqlite3_column_blob(stmt, 0);
      const int size = sqlite3_column_bytes(stmt, 0);
      if (static_cast<std::size_t>(size) == marker.size() && text != nullptr &&
          std::memcmp(text, marker.data(), marker.size()) == 0) {
        matches = true;
      }
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  // Damage found past page 1 is damage to the vault of the key that read
  // page 1 (a wrong key never gets past its header): the password is right,
  // and the export's own read meets the damage and tells of it.
  if (matches || rc == SQLITE_CORRUPT) return PasswordCheck::kOpens;
  // Nothing was learnt about the password when the file did not answer.
  return UnreadableNow(rc) ? PasswordCheck::kUnreadable : PasswordCheck::kWrong;
}

// The key entry points: attaching a key to a connection's main database and
// re-keying it, which rewrites every page under the new key in one
// transaction.
#include "codec/codec_testing.h"
#include "codec/codec_vfs.h"
#include "codec/page_codec.h"

namespace {

// The page that holds the engine's lock bytes is never read or written.
constexpr sqlite3_int64 kLockBytePage = 0x40000000 / kCodecPageSize + 1;

// Makes key the key of db's main database, taking the block over (also
// when it fails).
int codecInstall(sqlite3* db, CodecKey* key) {
  PageCodec** slot = codecContextSlot(db);
  if (slot == nullptr) {
    codecFreeKey(key);
    return SQLITE_ERROR;
  }
  PageCodec* codec = codecCreate(key, kCodecPageSize);
  if (codec == nullptr) {
    codecFreeKey(key);
    return SQLITE_NOMEM;
  }
  codecFree(*slot);
  *slot = codec;
  return SQLITE_OK;
}

// Attaches a key derived from key[0..nKey-1] to database index i (only the
// main database, 0, is supported). No bytes attaches nothing.
int codecAttach(sqlite3* db, int i, const void* key, int nKey) {
  if (i != 0) return SQLITE_ERROR;
  if (codecContextSlot(db) == nullptr) return SQLITE_ERROR;
  if (key == nullptr || nKey == 0) return SQLITE_OK;
  if (nKey < 0) return SQLITE_ERROR;
  CodecKey* derived = codecDeriveKey(key, nKey);
  if (derived == nullptr) return SQLITE_NOMEM;
  return codecInstall(db, derived);
}

int queryInt(sqlite3* db, const char* sql, sqlite3_int64* value) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      *value = sqlite3_column_int64(stmt, 0);
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      rc = SQLITE_ERROR;
    }
  }
  sqlite3_finalize(stmt);
  return rc;
}

// One write transaction that reads every page (decrypted under readKey),
// marks it changed (the journal saves its image under readKey) and commits
// (every page is written under writeKey). Stops at the first failure and
// returns its error code, leaving the transaction for the caller to undo.
int rewriteEveryPage(sqlite3* db) {
  int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  sqlite3_int64 pageCount = 0;
  rc = queryInt(db, "PRAGMA main.page_count", &pageCount);
  if (rc != SQLITE_OK) return rc;
  sqlite3_stmt* touch = nullptr;
  rc = sqlite3_prepare_v2(db, "UPDATE sqlite_dbpage SET data=data WHERE pgno=?1", -1, &touch, nullptr);
  for (sqlite3_int64 page = 1; rc == SQLITE_OK && page <= pageCount; ++page) {
    if (page == kLockBytePage) continue;
    sqlite3_bind_int64(touch, 1, page);
    rc = sqlite3_step(touch);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_reset(touch);
  }
  sqlite3_finalize(touch);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return rc;
}

}  // namespace

extern "C" int sqlite3_key(sqlite3* db, const void* pKey, int nKey) {
  if (db == nullptr) return SQLITE_MISUSE;
  return codecAttach(db, 0, pKey, nKey);
}

namespace {

// Rewrites every page of db's main database under newKey (null: plain),
// taking the block over. The page size has been checked.
int rekeyTo(sqlite3* db, PageCodec** slot, CodecKey* newKey) {
  PageCodec* codec = *slot;
  if (codec == nullptr) {
    codec = codecCreate(newKey, kCodecPageSize);
    if (codec == nullptr) {
      codecFreeKey(newKey);
      return SQLITE_NOMEM;
    }
    codec->readKey = nullptr;  // the file is plain until the commit
    *slot = codec;
  } else {
    codec->writeKey = newKey;
  }

  int rc = rewriteEveryPage(db);
  if (rc != SQLITE_OK) {
    // Whatever was written goes back as the journal stores it; from here on
    // pages are written under the old key again.
    codec->writeKey = codec->readKey;
    codecFreeKey(newKey);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  } else {
    if (codec->readKey != codec->writeKey) codecFreeKey(codec->readKey);
    codec->readKey = codec->writeKey;
    codecForgetPage1(codec);
  }
  if (codec->readKey == nullptr && codec->writeKey == nullptr) {
    codecFree(codec);
    *slot = nullptr;
  }
  return rc;
}

// Encrypted pages are exactly the codec's size; a plain file made with
// another page size cannot take a key.
bool takesKey(sqlite3* db) {
  sqlite3_int64 pageSize = 0;
  return queryInt(db, "PRAGMA main.page_size", &pageSize) != SQLITE_OK || pageSize == kCodecPageSize;
}

}  // namespace

extern "C" int sqlite3_rekey(sqlite3* db, const void* pKey, int nKey) {
  if (db == nullptr) return SQLITE_MISUSE;
  PageCodec** slot = codecContextSlot(db);
  if (slot == nullptr) return SQLITE_ERROR;
  const bool wantsKey = pKey != nullptr && nKey >= 1;
  if (*slot == nullptr && !wantsKey) return SQLITE_OK;  // plain stays plain
  if (wantsKey && !takesKey(db)) return SQLITE_MISMATCH;
  CodecKey* newKey = wantsKey ? codecDeriveKey(pKey, nKey) : nullptr;
  if (wantsKey && newKey == nullptr) return SQLITE_NOMEM;
  return rekeyTo(db, slot, newKey);
}

int codecRekeyWith(sqlite3* db, const CodecKey* key) {
  if (db == nullptr) return SQLITE_MISUSE;
  PageCodec** slot = codecContextSlot(db);
  if (slot == nullptr) return SQLITE_ERROR;
  if (*slot == nullptr && key == nullptr) return SQLITE_OK;
  if (key != nullptr && !takesKey(db)) return SQLITE_MISMATCH;
  CodecKey* copy = nullptr;
  if (key != nullptr) {
    copy = static_cast<CodecKey*>(sqlite3_malloc(sizeof(CodecKey)));
    if (copy == nullptr) return SQLITE_NOMEM;
    *copy = *key;
  }
  return rekeyTo(db, slot, copy);
}

CodecKey* codecCopyKey(sqlite3* db) {
  PageCodec** slot = codecContextSlot(db);
  if (slot == nullptr || *slot == nullptr || (*slot)->readKey == nullptr) return nullptr;
  CodecKey* copy = static_cast<CodecKey*>(sqlite3_malloc(sizeof(CodecKey)));
  if (copy != nullptr) *copy = *(*slot)->readKey;
  return copy;
}

int codecAttachKey(sqlite3* db, const CodecKey* key) {
  if (db == nullptr) return SQLITE_MISUSE;
  if (codecContextSlot(db) == nullptr) return SQLITE_ERROR;
  if (key == nullptr) return SQLITE_OK;
  CodecKey* copy = static_cast<CodecKey*>(sqlite3_malloc(sizeof(CodecKey)));
  if (copy == nullptr) return SQLITE_NOMEM;
  *copy = *key;
  return codecInstall(db, copy);
}

void codecInspectKeys(sqlite3* db, const void** readKey, const void** writeKey) {
  PageCodec** slot = codecContextSlot(db);
  PageCodec* codec = slot != nullptr ? *slot : nullptr;
  *readKey = codec != nullptr ? codec->readKey : nullptr;
  *writeKey = codec != nullptr ? codec->writeKey : nullptr;
}

// The encrypted page codec as the rest of the program sees it: the key entry
// points of the engine, and the file layer that carries the codec.
//
// Every database opened through the codec layer (the engine's default file
// layer once the engine has initialised) is read and written through it.
// With a key attached, every page of the database file and every page image
// in its rollback journal is encrypted; without one, files pass unchanged.
#pragma once

#include <sqlite3.h>

extern "C" {
// Attaches a key to the main database of a connection that was just opened,
// before any statement runs on it. No bytes (null or nKey == 0) leaves the
// database plain. Returns 0, or an engine error code with nothing attached.
int sqlite3_key(sqlite3* db, const void* pKey, int nKey);

// Rewrites every page of the main database under the key derived from the
// new bytes, in one transaction; null or nKey < 1 makes the file plain.
// Returns 0, or the engine's error code with file and keys as they were.
int sqlite3_rekey(sqlite3* db, const void* pKey, int nKey);

// Start-up hook the engine calls from sqlite3_initialize: registers the codec
// file layer as the default.
int zarvikCodecInit(const char* unused);
}

// Another connection keyed like this one, without the password: a copy of
// the key under which a connection's main database is read, and the
// attaching of such a copy to a connection that was just opened.
struct CodecKey;

// A new copy of db's read key; null when db's main database is plain (or
// memory runs out). Release it with codecFreeKey.
CodecKey* codecCopyKey(sqlite3* db);

// Attaches a copy of key to db's main database, as sqlite3_key would; null
// attaches nothing. Returns 0, or an engine error code with nothing attached.
int codecAttachKey(sqlite3* db, const CodecKey* key);

// Rewrites every page of db's main database under a copy of key (null:
// plain), in one transaction, as sqlite3_rekey does with a key derived from
// a password. Returns 0, or the engine's error code with file and keys as
// they were.
int codecRekeyWith(sqlite3* db, const CodecKey* key);

// Releases a key block, wiping it first. Null is ignored.
void codecFreeKey(CodecKey* key);

// The store's access to the SQL engine: one connection per process, held in
// module state. Statements carry the user's texts only as bound parameters.
// Texts are UTF-8; result cells reach a row callback with their lengths, so
// no text is cut, whatever it holds.
//
// The connection and what it keeps of its last statement are used by the
// thread that holds the connection only (store/connection_loan.h): every
// function here that touches them checks the calling thread first.
#pragma once

#include "store/connection_loan.h"

#include <string>
#include <vector>

struct sqlite3;
struct CodecKey;

// Called once per result row with the row's cells in column order; a NULL
// cell arrives as the text "NULL".
using RowCallback = void (*)(void* context, int count, const char* const* values, const int* lengths);

// How long a statement waits for a file that another program holds locked
// (a backup tool, a virus scanner) before it fails as busy.
constexpr int kBusyTimeoutMs = 4000;

// Opens the database file at path (UTF-8) and attaches the key bytes (none:
// the file stays plain). On failure writes "Can't open database: %s" to the
// standard error stream, closes the connection and returns false.
bool OpenDatabase(const char* path, const std::string& key);

// Whether a statement that failed with this primary result code tells
// nothing about the file or the key: another program holds the file past
// the wait, or the disk did not answer.
bool UnreadableNow(int resultCode);

// The engine's primary result code of the last statement run on the store's
// connection through ExecStatement or QueryStatement (SQLITE_OK when it
// worked).
int LastResultCode();

// The path the store's connection has open (UTF-8).
const std::string& StorePath();

// Opens a further connection on path with the given flags, keyed as the
// store's connection is, with the same busy timeout; null when it cannot.
sqlite3* OpenKeyedLikeStore(const char* path, int flags);

// Attaches the store connection's key to db, a connection just opened.
// Returns the engine's result code.
int AttachStoreKey(sqlite3* db);

// A copy of the key the store's connection reads under (null: plain, or no
// memory); release it with codecFreeKey.
CodecKey* CopyStoreKey();

// How ReopenAround ended.
enum ReopenResult {
  kReopened,                // replace worked, and the connection reads what it put in place
  kNotReplaced,             // replace failed; the connection is open on path again
  kNotReplacedNotReopened,  // replace failed, and the connection could not be opened on path again: it stays
                            // closed, and every statement fails
  kReplacedNotReopened,     // replace worked, but the file it put in place does not open and read under the
                            // key: the connection stays closed, and every statement fails
};

// Closes the store's connection, runs replace (which may put another file
// in place of the database), and opens the connection again on path under
// the same key, whatever replace did.
ReopenResult ReopenAround(const char* path, bool (*replace)(void* context), void* context);

// From now on the store's connection refuses every write.
void StopWrites();
bool WritesStopped();

// Runs one statement with its text parameters (?1, ?2 ...). On failure
// writes "SQL error: %s" to the standard error stream and returns false.
bool ExecStatement(const char* sql, const std::vector<std::string>& params = {});

// Runs one query, handing each row to onRow. Fails silently (false); rows
// that arrived before a failure have been handed on.
bool QueryStatement(const char* sql, const std::vector<std::string>& params, RowCallback onRow, void* context);

// Row id of the row the last successful insert added.
long long LastInsertRowId();

// Re-encrypts the whole file under the new key bytes (none: plain). Returns
// the engine's result code, 0 on success.
int RekeyDatabase(const std::string& key);

// Closes the connection, if any.
void CloseDatabase();

// A new vault file, made all or nothing. The tables and the marker row are
// written to a file of their own beside the vault, and only a complete file,
// closed and flushed, is renamed to the vault's name, in one step that never
// replaces a file. Whenever the process dies on the way, the vault's name
// holds either nothing (the next start is a first start again) or a whole
// vault with its marker; the next creation removes what the dead one left.
#pragma once

#include <string>
#include <vector>

struct sqlite3;

// The name under which a new vault is built (dbPath with ".new" appended);
// its rollback journal is that name with "-journal" appended.
std::string UnfinishedVaultPath(const std::string& dbPath);

// Creates the vault file dbPath (UTF-8) under the key bytes: both tables and
// the marker row. Returns false, having changed nothing at dbPath, when any
// file system object already bears that name. Before it starts it removes
// the unfinished file and its journal left by an earlier creation, and a
// rollback journal of dbPath, which without its database can only be stale
// (it would otherwise be played into the new vault); it gives up when one of
// them cannot be removed. On failure it leaves nothing new behind.
bool CreateVaultFile(const std::string& dbPath, const std::string& key, const std::string& marker);

// One record of a vault as a rescue carries it over.
struct VaultRecord {
  long long rowId;
  std::string name, userName, password;
};

// Builds a whole vault under dbPath's unfinished name (see above): both
// tables, the marker row and the records with their row ids, in one
// transaction, keyed by attachKey (called on the new connection before its
// first statement). Leftovers of an earlier creation are removed first. On
// failure it leaves nothing behind.
bool BuildVaultBeside(const std::string& dbPath, int (*attachKey)(sqlite3* db), const std::string& marker,
                      const std::vector<VaultRecord>& records);

// Puts the vault that BuildVaultBeside made in place of dbPath, in one step
// that replaces the file there; dbPath's rollback journal, which its
// connections left cold, goes first. No connection may hold dbPath open.
// On failure dbPath is as it was and the unfinished file is removed.
bool PutVaultInPlace(const std::string& dbPath);

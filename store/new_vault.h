// A new vault file, made all or nothing. The tables and the marker row are
// written to a file of their own beside the vault, and only a complete file,
// closed and flushed, is renamed to the vault's name, in one step that never
// replaces a file. Whenever the process dies on the way, the vault's name
// holds either nothing (the next start is a first start again) or a whole
// vault with its marker; the next creation removes what the dead one left.
#pragma once

#include <string>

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

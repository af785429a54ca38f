// A backup put back in place of the vault: the store's vault replaced by a
// copy of one of its backups (vault_backups.h), after a backup of the vault
// as it stands. Paths are UTF-8.
#pragma once

#include <string>

// How RestoreStoreVault ended.
enum class RestoreOutcome {
  kRestored,             // the backup's copy is in place, and the store's connection reads it
  kBackupUnreadable,     // the backup does not open under the store's key or cannot be read whole: nothing
                         // changed
  kCurrentNotKept,       // no copy of the vault as it stands could be made: nothing changed
  kFailed,               // the copy could not be put in place: the vault is as it was, and the store on it
  kFailedNotReopened,    // the vault is as it was, but the store's connection could not open it again: the
                         // store is closed, and nothing more is written
  kRestoredNotReopened,  // the copy is in place, but the store's connection could not read it: the store is
                         // closed, and nothing more is written
};

// Replaces the store's vault at dbPath (the store's connection open on it,
// no transaction under way) by the backup at backupPath. The backup is first
// copied beside the vault (under the name a new vault is built under,
// new_vault.h) and read whole there under the store's key; then the vault as
// it stands is backed up (TakeBackup, removing no backup on the way; nothing
// is copied when the newest backup holds its bytes already; a file that is
// not sound gets the rescue's copy of a damaged file instead, vault_rescue.h);
// then the copy replaces the vault in one step and the store's connection is
// moved onto it. marker: the marker row's text. restored: how many records
// the vault holds now (0 unless restored). vfs: the engine's file layer for
// the backup of the vault as it stands (null: the default one).
RestoreOutcome RestoreStoreVault(const std::string& dbPath, const std::string& backupPath, const std::string& marker,
                                 int* restored, const char* vfs = nullptr);

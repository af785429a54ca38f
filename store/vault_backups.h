// Backups of the vault: byte-for-byte copies of a sound vault file, still
// encrypted, kept in the folder backups beside it under names that carry
// their local time (mydb-YYYYMMDD-HHMMSS.dat, with "-2", "-3" ... when a
// second copy lands in the same second). Every copy is made under an
// unfinished name, put on the disk and only then renamed to its own name,
// so that a copy cut short never stands under a backup's name; older copies
// go only once a newer one is complete. Paths are UTF-8.
#pragma once

#include <string>
#include <vector>

struct CodecKey;

// How many backups are kept when nothing else is set.
constexpr int kDefaultBackupCount = 10;

// One complete backup; stamp is its local time, "YYYYMMDD-HHMMSS".
struct VaultBackup {
  std::string path;
  std::string stamp;
};

// The folder that holds the backups of the vault at dbPath: "backups" in
// the vault's own folder.
std::string BackupFolderOf(const std::string& dbPath);

// Every complete backup of the vault at dbPath, newest first (of two in
// the same second, the one with the higher number first). Unfinished files
// and names of any other shape are left out.
std::vector<VaultBackup> ListBackups(const std::string& dbPath);

// What a login knows of the vault it opened.
struct BackupRequest {
  // The login's read of every record found no damage.
  bool readSound = false;
  // How many backups to keep (BackupCount); 0 or less takes none and
  // removes none.
  int keep = kDefaultBackupCount;
  // The engine's file layer (by name) that the copy and the removals go
  // through; null: the default one. Tests put a failing layer here.
  const char* vfs = nullptr;
};

// How TakeBackup ended.
enum class BackupOutcome {
  kMade,       // a new backup is complete; copies beyond the count to keep are removed
  kNotNeeded,  // the newest backup holds the same bytes already
  kNotWanted,  // the count to keep is 0
  kNotSound,   // the file is damaged, or a journal lies beside it: nothing copied, nothing removed
  kFailed,     // the copy could not be made: nothing new is left, every earlier backup stays
};

// Backs up the store's vault at dbPath (the store's connection open on it,
// no transaction under way) after a login: when the login's read was sound,
// no journal lies beside the file and the engine's quick check under the
// store's key passes, and the file differs from the newest backup, copies it
// to a new backup and then removes the oldest ones beyond request.keep.
BackupOutcome TakeBackup(const std::string& dbPath, const BackupRequest& request);

// How RekeyBackups ended.
struct RekeyTally {
  int carried = 0;  // backups now readable under the new key only
  int removed = 0;  // backups that could not be re-keyed and were removed
  int left = 0;     // backups that could be neither re-keyed nor removed (still under their old key)
};

// After a change of the login password: rewrites every backup of dbPath
// from oldKey to newKey, each through an unfinished copy that replaces it in
// one step once whole. A backup that does not open under oldKey, or whose
// re-key fails, is removed. vfs as in BackupRequest.
RekeyTally RekeyBackups(const std::string& dbPath, const CodecKey* oldKey, const CodecKey* newKey,
                        const char* vfs = nullptr);

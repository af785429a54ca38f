#include "store/backup_restore.h"

#include "store/backup_records.h"
#include "store/engine_access.h"
#include "store/file_steps.h"
#include "store/new_vault.h"
#include "store/vault_backups.h"
#include "store/vault_rescue.h"

namespace {

bool PutInPlace(void* dbPath) { return PutVaultInPlace(*static_cast<const std::string*>(dbPath)); }

bool RemoveUnfinished(const std::string& unfinished) {
  const bool journalGone = RemoveFileNamed(unfinished + "-journal");
  return RemoveFileNamed(unfinished) && journalGone;
}

// Keeps the vault at dbPath as it stands before it is replaced: a backup,
// or, of a file that is not sound, a copy beside it as a damaged file gets.
bool KeepCurrent(const std::string& dbPath, const std::string& marker, const char* vfs) {
  BackupRequest request;
  request.readSound = CountBackupRecords(dbPath, marker) >= 0;
  // One more than there are: the copy removes none of the backups.
  request.keep = static_cast<int>(ListBackups(dbPath).size()) + 1;
  request.vfs = vfs;
  switch (TakeBackup(dbPath, request)) {
    case BackupOutcome::kMade:
    case BackupOutcome::kNotNeeded: return true;
    case BackupOutcome::kNotSound: return !KeepDamagedCopy(dbPath).empty();
    case BackupOutcome::kNotWanted:
    case BackupOutcome::kFailed: return false;
  }
  return false;
}

}  // namespace

RestoreOutcome RestoreStoreVault(const std::string& dbPath, const std::string& backupPath, const std::string& marker,
                                 int* restored, const char* vfs) {
  *restored = 0;
  const std::string unfinished = UnfinishedVaultPath(dbPath);
  if (!RemoveUnfinished(unfinished) || !CopyToNewFile(backupPath, unfinished)) {
    RemoveUnfinished(unfinished);
    return RestoreOutcome::kFailed;
  }
  const int records = CountBackupRecords(unfinished, marker);
  if (records < 0) {
    RemoveUnfinished(unfinished);
    return RestoreOutcome::kBackupUnreadable;
  }
  if (!KeepCurrent(dbPath, marker, vfs)) {
    RemoveUnfinished(unfinished);
    return RestoreOutcome::kCurrentNotKept;
  }
  std::string path = dbPath;
  switch (ReopenAround(dbPath.c_str(), PutInPlace, &path)) {
    case kReopened: break;
    case kNotReplaced: return RestoreOutcome::kFailed;
    case kNotReplacedNotReopened: return RestoreOutcome::kFailedNotReopened;
    case kReplacedNotReopened: return RestoreOutcome::kRestoredNotReopened;
  }
  *restored = records;
  return RestoreOutcome::kRestored;
}

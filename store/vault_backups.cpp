#include "store/vault_backups.h"

#include "store/file_steps.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* kBackupStart = "mydb-";
constexpr const char* kBackupEnd = ".dat";

bool AllDigits(const std::string& text, std::size_t from, std::size_t count) {
  if (from + count > text.size()) return false;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// The stamp and number of a backup's file name (1 for none, 2 for "-2"
// ...); false for any other name.
bool ParseBackupName(const std::string& name, std::string* stamp, int* number) {
  const std::string start = kBackupStart;
  const std::string end = kBackupEnd;
  if (name.size() < start.size() + 15 + end.size() || name.compare(0, start.size(), start) != 0 ||
      name.compare(name.size() - end.size(), end.size(), end) != 0) {
    return false;
  }
  const std::size_t at = start.size();
  if (!AllDigits(name, at, 8) || name[at + 8] != '-' || !AllDigits(name, at + 9, 6)) return false;
  const std::string rest = name.substr(at + 15, name.size() - end.size() - at - 15);
  *number = 1;
  if (!rest.empty()) {
    if (rest.size() < 2 || rest.size() > 5 || rest[0] != '-' || rest[1] == '0' || !AllDigits(rest, 1, rest.size() - 1))
      return false;
    *number = std::atoi(rest.c_str() + 1);
    if (*number < 2) return false;
  }
  *stamp = name.substr(at, 15);
  return true;
}

}  // namespace

std::string BackupFolderOf(const std::string& dbPath) {
  const std::string::size_type slash = dbPath.find_last_of("/\\");
  if (slash == std::string::npos) return "backups";
  return dbPath.substr(0, slash + 1) + "backups";
}

std::vector<VaultBackup> ListBackups(const std::string& dbPath) {
  struct Found {
    VaultBackup backup;
    int number;
  };
  std::vector<Found> found;
  const std::string folder = BackupFolderOf(dbPath) + "/";
  for (const std::string& path : FilesNamedLike(folder + kBackupStart)) {
    Found one;
    if (ParseBackupName(path.substr(folder.size()), &one.backup.stamp, &one.number)) {
      one.backup.path = path;
      found.push_back(one);
    }
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.backup.stamp != b.backup.stamp ? a.backup.stamp > b.backup.stamp : a.number > b.number;
  });
  std::vector<VaultBackup> backups;
  backups.reserve(found.size());
  for (Found& one : found) backups.push_back(std::move(one.backup));
  return backups;
}

BackupOutcome TakeBackup(const std::string& dbPath, const BackupRequest& request) {
  (void)dbPath;
  (void)request;
  return BackupOutcome::kFailed;
}

RekeyTally RekeyBackups(const std::string& dbPath, const CodecKey* oldKey, const CodecKey* newKey, const char* vfs) {
  (void)dbPath;
  (void)oldKey;
  (void)newKey;
  (void)vfs;
  return RekeyTally();
}

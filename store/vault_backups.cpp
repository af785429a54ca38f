#include "store/vault_backups.h"

#include "codec/codec.h"
#include "store/engine_access.h"
#include "store/file_layer_copy.h"
#include "store/file_steps.h"
#include "store/local_time_stamp.h"

#ifdef _WIN32
#include <windows.h>

#include "base/wide_text.h"
#else
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* kBackupStart = "mydb-";
constexpr const char* kBackupEnd = ".dat";
// What a file that is not whole yet bears after a backup's name (or the
// vault's, for a new copy); its journal, while it is re-keyed, "-journal" more.
constexpr const char* kUnfinishedEnd = ".unfinished";
constexpr int kMostBackupsPerSecond = 1000;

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

// The length of the last part of a path.
std::size_t NameLength(const std::string& path) {
  const std::string::size_type slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path.size() : path.size() - slash - 1;
}

bool MakeFolder(const std::string& folder) {
#ifdef _WIN32
  ::CreateDirectoryW(WidePath(folder).c_str(), nullptr);
#else
  ::mkdir(folder.c_str(), 0700);
#endif
  return NameTaken(folder);
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Removes what a copy or a re-key cut short left in the folder: files
// whose names begin as the backups' and end as an unfinished file's (or its
// journal's). False when one of them stays.
bool RemoveUnfinished(const char* vfs, const std::string& folder) {
  bool gone = true;
  const std::string unfinished = kUnfinishedEnd;
  for (const std::string& path : FilesNamedLike(folder + "/mydb")) {
    if (EndsWith(path, unfinished) || EndsWith(path, unfinished + "-journal")) {
      gone = RemoveThroughFileLayer(vfs, path) && gone;
    }
  }
  return gone;
}

// What one line of the quick check's report says: nothing wrong (1), damage
// (0), or a page that could not be read just now (-1): the check says so of
// a page it could not get, with the engine's error code for a page of the
// tree (only a code of damage is damage).
int JudgeReportLine(const std::string& line) {
  if (line == "ok") return 1;
  if (line.find("failed to get page") != std::string::npos || line.find("Failed to read") != std::string::npos) {
    return -1;
  }
  const std::string::size_type at = line.find("unable to get the page. error code=");
  if (at == std::string::npos) return 0;
  const int code = std::atoi(line.c_str() + at + 35) & 0xff;
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? 0 : -1;
}

void JudgeReportRow(void* verdict, int count, const char* const* values, const int* lengths) {
  int* worst = static_cast<int*>(verdict);
  const std::string line = count > 0 ? std::string(values[0], static_cast<std::size_t>(lengths[0])) : std::string();
  *worst = std::min(*worst, JudgeReportLine(line));
}

// The store's vault passes the engine's quick check: 1; damaged: 0; the
// check could not run (the disk, memory): -1. It runs on the store's own
// connection, whose cache holds the pages the login has just read.
int QuickCheck() {
  int verdict = 1;
  if (QueryStatement("PRAGMA quick_check", {}, JudgeReportRow, &verdict)) return verdict;
  const int primary = LastResultCode() & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? 0 : -1;
}

// Gives the whole copy at unfinished the next backup name of this second:
// numbered above every backup of the second there is, so that it comes
// first among them. The name, or empty when it could not be given.
std::string NameNewBackup(const std::string& dbPath, const std::string& unfinished) {
  const std::string stamp = LocalTimeStamp();
  int number = 1;
  for (const VaultBackup& backup : ListBackups(dbPath)) {
    std::string ignored;
    int taken = 1;
    if (backup.stamp == stamp &&
        ParseBackupName(backup.path.substr(backup.path.size() - NameLength(backup.path)), &ignored, &taken)) {
      number = std::max(number, taken + 1);
    }
  }
  const std::string base = BackupFolderOf(dbPath) + "/" + kBackupStart + stamp;
  for (; number <= kMostBackupsPerSecond; ++number) {
    const std::string path = (number == 1 ? base : base + "-" + std::to_string(number)) + kBackupEnd;
    if (NameTaken(path)) continue;
    return RenameWithoutReplacing(unfinished, path) ? path : std::string();
  }
  return std::string();
}

// Re-keys one backup through an unfinished copy beside it that replaces it
// once whole and closed.
bool RekeyOne(const char* vfs, const std::string& path, const CodecKey* oldKey, const CodecKey* newKey) {
  const std::string unfinished = path + kUnfinishedEnd;
  const std::string journal = unfinished + "-journal";
  if (!RemoveThroughFileLayer(vfs, journal) || !RemoveThroughFileLayer(vfs, unfinished)) return false;
  bool ok = CopyThroughFileLayer(vfs, path, unfinished);
  if (ok) {
    sqlite3* db = nullptr;
    ok = sqlite3_open_v2(unfinished.c_str(), &db, SQLITE_OPEN_READWRITE, vfs) == SQLITE_OK &&
         codecAttachKey(db, oldKey) == SQLITE_OK &&
         // Only a backup that reads under the old key is carried over.
         sqlite3_exec(db, "select count(*) from key", nullptr, nullptr, nullptr) == SQLITE_OK &&
         // The copy is thrown away whenever its re-key fails, so it needs no
         // journal to undo one; the commit still puts it on the disk.
         sqlite3_exec(db, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr) == SQLITE_OK &&
         codecRekeyWith(db, newKey) == SQLITE_OK;
    if (sqlite3_close(db) != SQLITE_OK) ok = false;
    // A journal left behind would be played back into the copy.
    ok = ok && !NameTaken(journal) && RenameReplacing(unfinished, path);
  }
  if (!ok) {
    RemoveThroughFileLayer(vfs, journal);
    RemoveThroughFileLayer(vfs, unfinished);
  }
  return ok;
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
  if (request.keep <= 0) return BackupOutcome::kNotWanted;
  const std::string journal = dbPath + "-journal";
  if (!request.readSound || NameTaken(journal)) return BackupOutcome::kNotSound;
  // An unchanged file needs no copy: the check is left for one that does.
  const std::vector<VaultBackup> before = ListBackups(dbPath);
  if (!before.empty() && SameContent(dbPath, before.front().path)) return BackupOutcome::kNotNeeded;
  switch (QuickCheck()) {
    case 1: break;
    case 0: return BackupOutcome::kNotSound;
    default: return BackupOutcome::kFailed;
  }
  const std::string folder = BackupFolderOf(dbPath);
  if (!MakeFolder(folder) || !RemoveUnfinished(request.vfs, folder)) return BackupOutcome::kFailed;
  const std::string unfinished = folder + "/mydb.dat" + kUnfinishedEnd;
  if (!CopyThroughFileLayer(request.vfs, dbPath, unfinished)) return BackupOutcome::kFailed;
  // A change began while the bytes were read: the copy may hold half of it.
  if (NameTaken(journal)) {
    RemoveThroughFileLayer(request.vfs, unfinished);
    return BackupOutcome::kNotSound;
  }
  const std::string made = NameNewBackup(dbPath, unfinished);
  if (made.empty()) {
    RemoveThroughFileLayer(request.vfs, unfinished);
    return BackupOutcome::kFailed;
  }
  // The oldest beyond the count go, never the one just made (a clock set
  // back may give it an older time than the others).
  int kept = 1;
  for (const VaultBackup& backup : ListBackups(dbPath)) {
    if (backup.path == made) continue;
    if (kept < request.keep) {
      ++kept;
    } else {
      RemoveThroughFileLayer(request.vfs, backup.path);
    }
  }
  return BackupOutcome::kMade;
}

RekeyTally RekeyBackups(const std::string& dbPath, const CodecKey* oldKey, const CodecKey* newKey, const char* vfs) {
  RekeyTally tally;
  RemoveUnfinished(vfs, BackupFolderOf(dbPath));
  for (const VaultBackup& backup : ListBackups(dbPath)) {
    if (RekeyOne(vfs, backup.path, oldKey, newKey)) {
      ++tally.carried;
    } else if (RemoveThroughFileLayer(vfs, backup.path)) {
      ++tally.removed;
    } else {
      ++tally.left;
    }
  }
  return tally;
}

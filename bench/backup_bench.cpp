// The vault's backups on a vault of N records (10,000 by default): what a
// login costs with backups on and off, and what a password change adds for
// the re-key of 10 backups. Each step runs several rounds; the lines give
// the mean, the best and the worst in milliseconds.
//   login, backups off:  the store opened under the key, the marker and
//                        every record read, BackupCount 0;
//   login, backups on, changed file: the same, and the copy taken (the
//                        quick check, the compare with the newest backup,
//                        the copy put on the disk and named, the oldest
//                        beyond 10 removed);
//   login, backups on, unchanged file: the same, the compare finding the
//                        newest backup equal;
//   the backup alone, a copy made / not needed;
//   the re-key of 10 backups from the old to the new key.
//
// Usage: backup_bench [N]
#include "bench_clock.h"
#include "codec/codec.h"
#include "engine_bench_vault.h"
#include "store/engine_access.h"
#include "store/new_vault.h"
#include "store/vault_backups.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kKey = "bench password 竹影";
const std::string kNewKey = "bench password 2 竹影";
const std::string kMarker = "bench marker 39";
constexpr int kRounds = 7;

[[noreturn]] void fail(const char* what) { failBench("backup_bench", what); }

void countRow(void* count, int, const char* const*, const int*) { ++*static_cast<int*>(count); }

// What a login does to the file: open it under the key, read the marker
// and every record.
void logIn(const std::string& path, int n) {
  if (!OpenDatabase(path.c_str(), kKey)) fail("opening");
  int rows = 0;
  if (!QueryStatement("select key from key", {}, countRow, &rows) || rows != 1) fail("reading the marker");
  rows = 0;
  if (!QueryStatement("select ROWID,passwordname,username,password from password", {}, countRow, &rows) || rows < n) {
    fail("reading the records");
  }
}

// One record more, made and closed outside the timing: the next login finds
// a file unlike every backup.
void changeVault(const std::string& path, int round) {
  if (!OpenDatabase(path.c_str(), kKey)) fail("opening to change");
  if (!ExecStatement("insert into password values(?1,'u','p')", {"changed " + std::to_string(round)})) fail("changing");
  CloseDatabase();
}

BackupOutcome backUp(const std::string& path, int keep) {
  BackupRequest request;
  request.readSound = true;
  request.keep = keep;
  return TakeBackup(path, request);
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
  const std::filesystem::path folder = makeBenchFolder("backup-bench");
  const std::string path = (folder / "mydb.dat").string();
  fillBenchVault("backup_bench", path, kKey, kMarker, n);
  const auto bytes = std::filesystem::file_size(path);
  // Ten backups there already, as after ten logins.
  for (int i = 0; i < kDefaultBackupCount; ++i) {
    changeVault(path, -1 - i);
    if (!OpenDatabase(path.c_str(), kKey) || backUp(path, kDefaultBackupCount) != BackupOutcome::kMade) {
      fail("the first backups");
    }
    CloseDatabase();
  }

  Figures off, onChanged, onSame, copyMade, copyNotNeeded, rekey;
  for (int round = 0; round < kRounds; ++round) {
    changeVault(path, round);
    auto start = std::chrono::steady_clock::now();
    logIn(path, n);
    if (backUp(path, 0) != BackupOutcome::kNotWanted) fail("a login with backups off");
    off.add(msSince(start));
    CloseDatabase();

    start = std::chrono::steady_clock::now();
    logIn(path, n);
    const auto backupStart = std::chrono::steady_clock::now();
    if (backUp(path, kDefaultBackupCount) != BackupOutcome::kMade) fail("a login's backup");
    copyMade.add(msSince(backupStart));
    onChanged.add(msSince(start));
    CloseDatabase();

    start = std::chrono::steady_clock::now();
    logIn(path, n);
    const auto sameStart = std::chrono::steady_clock::now();
    if (backUp(path, kDefaultBackupCount) != BackupOutcome::kNotNeeded) fail("a login's backup of the same file");
    copyNotNeeded.add(msSince(sameStart));
    onSame.add(msSince(start));
    CloseDatabase();
  }
  if (ListBackups(path).size() != static_cast<std::size_t>(kDefaultBackupCount)) fail("the rotation");

  // The re-key: the vault from one key to the other and back, each time
  // with its 10 backups.
  for (int round = 0; round < kRounds; ++round) {
    const std::string& to = round % 2 == 0 ? kNewKey : kKey;
    if (!OpenDatabase(path.c_str(), round % 2 == 0 ? kKey : kNewKey)) fail("opening to re-key");
    CodecKey* oldKey = CopyStoreKey();
    if (RekeyDatabase(to) != 0) fail("re-keying the vault");
    CodecKey* newKey = CopyStoreKey();
    const auto start = std::chrono::steady_clock::now();
    const RekeyTally tally = RekeyBackups(path, oldKey, newKey);
    rekey.add(msSince(start));
    codecFreeKey(oldKey);
    codecFreeKey(newKey);
    CloseDatabase();
    if (tally.carried != kDefaultBackupCount) fail("re-keying the backups");
  }

  std::printf("backup_bench: %d records, %llu bytes, %d backups, %d rounds (mean, best, worst ms)\n", n,
              static_cast<unsigned long long>(bytes), kDefaultBackupCount, kRounds);
  off.print("login, backups off");
  onChanged.print("login, backups on, file changed (copy made)");
  onSame.print("login, backups on, file unchanged");
  copyMade.print("the backup alone: copy made, oldest removed");
  copyNotNeeded.print("the backup alone: not needed");
  rekey.print("re-key of 10 backups");
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}

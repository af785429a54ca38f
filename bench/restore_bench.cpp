// The restore and the rescue's use of backups on a vault of N records
// (10,000 by default) with 10 backups beside it. Each step runs several
// rounds; the lines give the mean, the best and the worst in milliseconds.
//   the restore dialog's list: every backup opened under the key and its
//                        records counted;
//   a restore: the backup copied beside the vault and counted there, the
//                        vault backed up as it stands, the copy put in place
//                        and the store's connection moved onto it;
//   a rescue without backups, and with them: a leaf in the middle of the
//                        records damaged, the records recovered, then (with
//                        backups) those of the newest backup added, the new
//                        vault built and put in place.
//
// Usage: restore_bench [N]
#include "bench_clock.h"
#include "codec/codec.h"
#include "codec/page_codec.h"
#include "engine_bench_vault.h"
#include "store/backup_records.h"
#include "store/backup_restore.h"
#include "store/engine_access.h"
#include "store/file_steps.h"
#include "store/new_vault.h"
#include "store/vault_backups.h"
#include "store/vault_rescue.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kKey = "bench password 竹影";
const std::string kMarker = "bench marker 39";
constexpr int kRounds = 5;
constexpr int kBackups = 10;

[[noreturn]] void fail(const char* what) { failBench("restore_bench", what); }

void copyBytes(const std::string& from, const std::string& to) {
  std::filesystem::remove(to);
  if (!CopyToNewFile(from, to)) fail("copying");
}

// Flips a byte of a page in the middle of the file: a leaf of the records.
void damageMiddlePage(const std::string& path) {
  const auto size = static_cast<std::streamoff>(std::filesystem::file_size(path));
  const std::streamoff at = (size / kCodecPageSize / 2) * kCodecPageSize + 512;
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(at);
  const char byte = static_cast<char>(file.get() ^ 0x5a);
  file.seekp(at);
  file.put(byte);
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
  const std::filesystem::path folder = makeBenchFolder("restore_bench");
  const std::string vault = (folder / "mydb.dat").string();
  const std::string pristine = (folder / "pristine.dat").string();
  fillBenchVault("restore_bench", pristine, kKey, kMarker, n);
  std::filesystem::create_directories(BackupFolderOf(vault));
  for (int i = 0; i < kBackups; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/mydb-20261219-20%02d05.dat", 10 + i);
    copyBytes(pristine, BackupFolderOf(vault) + name);
  }
  const std::vector<VaultBackup> backups = ListBackups(vault);
  if (static_cast<int>(backups.size()) != kBackups) fail("listing the backups");
  std::printf("restore_bench: %d records, %d backups of %.1f MB each, %d rounds (ms: mean, best, worst)\n", n, kBackups,
              static_cast<double>(std::filesystem::file_size(pristine)) / 1e6, kRounds);

  Figures list, restore, rescueAlone, rescueWithBackup;
  for (int round = 0; round < kRounds; ++round) {
    copyBytes(pristine, vault);
    if (!OpenDatabase(vault.c_str(), kKey)) fail("opening");
    auto start = std::chrono::steady_clock::now();
    for (const VaultBackup& backup : backups) {
      if (CountBackupRecords(backup.path, kMarker) != n) fail("counting a backup");
    }
    list.add(msSince(start));

    // The oldest backup back; the vault as it stands differs from every backup by one record.
    sqlite3* db = nullptr;
    CloseDatabase();
    sqlite3_open(vault.c_str(), &db);
    sqlite3_key(db, kKey.data(), static_cast<int>(kKey.size()));
    sqlite3_exec(db, "insert into password values('one','more','record')", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (!OpenDatabase(vault.c_str(), kKey)) fail("opening");
    int restored = 0;
    start = std::chrono::steady_clock::now();
    if (RestoreStoreVault(vault, backups.back().path, kMarker, &restored) != RestoreOutcome::kRestored) {
      fail("restoring");
    }
    restore.add(msSince(start));
    CloseDatabase();
    // Only the 10 backups stay for the next round.
    for (const VaultBackup& backup : ListBackups(vault)) {
      if (std::find_if(backups.begin(), backups.end(), [&](const VaultBackup& b) { return b.path == backup.path; }) ==
          backups.end()) {
        std::filesystem::remove(backup.path);
      }
    }

    for (bool withBackups : {false, true}) {
      const std::string hidden = BackupFolderOf(vault) + ".hidden";
      if (!withBackups) std::filesystem::rename(BackupFolderOf(vault), hidden);
      copyBytes(pristine, vault);
      damageMiddlePage(vault);
      if (!OpenDatabase(vault.c_str(), kKey)) fail("opening");
      int rescued = 0;
      RescueSources sources;
      start = std::chrono::steady_clock::now();
      if (RescueStoreVault(vault, kMarker, &rescued, &sources) != kRescued) fail("rescuing");
      (withBackups ? rescueWithBackup : rescueAlone).add(msSince(start));
      if (withBackups && rescued != n) fail("rescuing every record");
      CloseDatabase();
      if (!withBackups) std::filesystem::rename(hidden, BackupFolderOf(vault));
    }
  }
  list.print("the dialog's list: 10 backups opened and counted");
  restore.print("a restore, the vault backed up first");
  rescueAlone.print("a rescue without backups");
  rescueWithBackup.print("a rescue with the newest backup's records");
  std::filesystem::remove_all(folder);
  return 0;
}

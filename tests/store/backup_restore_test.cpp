// A backup put back in place of the vault: the vault as it stood is backed
// up first, the backup's copy replaces it whole, and the store's connection
// reads it; any failure leaves the vault as it was.
#include "store/backup_restore.h"

#include "store/engine_access.h"
#include "store/new_vault.h"
#include "store/vault_backups.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"
#include "support/vault_pages.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include "support/dying_vfs.h"
#endif

namespace {

const std::string kKey = "竹影 key";
const std::string kMarker = "test marker 15c";

long long StoreCount() {
  long long count = -1;
  EXPECT_TRUE(QueryStatement(
      "select count(*) from password", {},
      [](void* context, int, const char* const* values, const int*) {
        *static_cast<long long*>(context) = std::stoll(values[0]);
      },
      &count));
  return count;
}

class BackupRestoreTest : public ::testing::Test {
 protected:
  void TearDown() override { CloseDatabase(); }

  // A backup of the vault's first `count` records under key, made as the
  // program names them (mydb-YYYYMMDD-HHMMSS.dat).
  std::string putBackup(int count, const std::string& key, const std::string& stamp) {
    std::filesystem::create_directory(BackupFolderOf(path));
    const std::string made = dir.file("made.dat");
    removeFile(made);
    createVault(made, key, std::vector<Record>(records.begin(), records.begin() + count));
    const std::string backup = BackupFolderOf(path) + "/mydb-" + stamp + ".dat";
    copyFile(made, backup);
    removeFile(made);
    return backup;
  }

  TempDir dir;
  std::string path = dir.file("mydb.dat");
  std::vector<Record> records = sampleRecords(60);
};

TEST_F(BackupRestoreTest, TheBackupReplacesTheVaultAfterABackupOfTheVaultAsItStands) {
  const std::string older = putBackup(20, kKey, "20261218-090000");
  const Bytes olderBytes = readFileBytes(older);
  createVault(path, kKey, records);
  const Bytes current = readFileBytes(path);
  ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));

  int restored = -1;
  ASSERT_EQ(RestoreOutcome::kRestored, RestoreStoreVault(path, older, kMarker, &restored));
  EXPECT_EQ(20, restored);
  EXPECT_EQ(olderBytes, readFileBytes(path));
  EXPECT_EQ(20, StoreCount());
  EXPECT_TRUE(ExecStatement("insert into password values('after','the','restore')"));
  // The vault as it stood is the newest backup now; the restored one stays.
  const std::vector<VaultBackup> backups = ListBackups(path);
  ASSERT_EQ(2u, backups.size());
  EXPECT_EQ(current, readFileBytes(backups[0].path));
  EXPECT_EQ(olderBytes, readFileBytes(backups[1].path));
  EXPECT_FALSE(fileExists(UnfinishedVaultPath(path)));
}

// The vault's bytes are those of the newest backup already: nothing more is
// copied, and the older one comes back.
TEST_F(BackupRestoreTest, AVaultTheNewestBackupHoldsIsNotCopiedAgain) {
  const std::string older = putBackup(20, kKey, "20261218-090000");
  createVault(path, kKey, records);
  std::filesystem::create_directory(BackupFolderOf(path));
  copyFile(path, BackupFolderOf(path) + "/mydb-20261219-090000.dat");
  ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));
  int restored = -1;
  ASSERT_EQ(RestoreOutcome::kRestored, RestoreStoreVault(path, older, kMarker, &restored));
  EXPECT_EQ(20, restored);
  EXPECT_EQ(2u, ListBackups(path).size());
}

// A backup that does not open under the store's key, or cannot be read
// whole: the vault, the backups and the folder stay as they were.
TEST_F(BackupRestoreTest, ABackupThatDoesNotReadWholeUnderTheKeyChangesNothing) {
  const std::string other = putBackup(20, "another password", "20261218-090000");
  const std::string damaged = putBackup(60, kKey, "20261218-100000");
  const PageMap map = mapPages(damaged, kKey);
  damagePage(damaged, middleLeaf(map)->first);
  createVault(path, kKey, records);
  const Bytes current = readFileBytes(path);
  ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));
  for (const std::string& backup : {other, damaged}) {
    SCOPED_TRACE(backup);
    int restored = -1;
    EXPECT_EQ(RestoreOutcome::kBackupUnreadable, RestoreStoreVault(path, backup, kMarker, &restored));
    EXPECT_EQ(0, restored);
    EXPECT_EQ(current, readFileBytes(path));
    EXPECT_EQ(60, StoreCount());
    EXPECT_EQ(2u, ListBackups(path).size());
    EXPECT_FALSE(fileExists(UnfinishedVaultPath(path)));
  }
}

// A damaged vault is kept as the rescue keeps one, beside it, before the
// backup replaces it.
TEST_F(BackupRestoreTest, ADamagedVaultIsCopiedAsADamagedFileFirst) {
  const std::string older = putBackup(20, kKey, "20261218-090000");
  createVault(path, kKey, records);
  const PageMap map = mapPages(path, kKey);
  damagePage(path, middleLeaf(map)->first);
  const Bytes damaged = readFileBytes(path);
  ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));
  int restored = -1;
  ASSERT_EQ(RestoreOutcome::kRestored, RestoreStoreVault(path, older, kMarker, &restored));
  EXPECT_EQ(20, StoreCount());
  int copies = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("mydb.dat.damaged-", 0) == 0) {
      ++copies;
      EXPECT_EQ(damaged, readFileBytes(entry.path().string()));
    }
  }
  EXPECT_EQ(1, copies);
  EXPECT_EQ(1u, ListBackups(path).size());
}

// A backup of the vault as it stands that cannot be made: nothing changes.
TEST_F(BackupRestoreTest, NoRestoreWithoutACopyOfTheVaultAsItStands) {
  const std::string older = putBackup(20, kKey, "20261218-090000");
  createVault(path, kKey, records);
  const Bytes current = readFileBytes(path);
  ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));
  int restored = -1;
  // No file layer of that name: the backup's copy cannot be made.
  EXPECT_EQ(RestoreOutcome::kCurrentNotKept, RestoreStoreVault(path, older, kMarker, &restored, "no such layer"));
  EXPECT_EQ(current, readFileBytes(path));
  EXPECT_EQ(60, StoreCount());
  EXPECT_EQ(1u, ListBackups(path).size());
  EXPECT_FALSE(fileExists(UnfinishedVaultPath(path)));
}

#ifndef _WIN32

// Killed before any file operation of the engine in turn: the vault is
// either as it stood or the backup's copy, whole, and every backup listed
// opens under the key.
TEST_F(BackupRestoreTest, ARestoreKilledAtAnyStepLeavesTheVaultOrTheBackupsCopy) {
  const std::string older = putBackup(20, kKey, "20261218-090000");
  createVault(path, kKey, records);
  const Bytes current = readFileBytes(path);
  const Bytes olderBytes = readFileBytes(older);
  int killed = 0;
  bool restoredSeen = false;
  for (int n = 1; n < 10000; ++n) {
    SCOPED_TRACE("killed before file operation " + std::to_string(n));
    writeFileBytes(path, current);
    for (const VaultBackup& backup : ListBackups(path)) {
      if (backup.path != older) removeFile(backup.path);
    }
    const bool died = runKilledAt(n, [&] {
      int restored = 0;
      return OpenDatabase(path.c_str(), kKey) &&
             RestoreStoreVault(path, older, kMarker, &restored) == RestoreOutcome::kRestored;
    });
    const Bytes now = readFileBytes(path);
    EXPECT_TRUE(now == current || now == olderBytes);
    if (now == olderBytes) restoredSeen = true;
    for (const VaultBackup& backup : ListBackups(path)) {
      sqlite3* db = openWithKey(backup.path, kKey, nullptr, SQLITE_OPEN_READONLY);
      EXPECT_EQ("ok", integrityCheck(db)) << backup.path;
      sqlite3_close(db);
    }
    if (!died) break;
    ++killed;
  }
  EXPECT_GT(killed, 5);
  EXPECT_TRUE(restoredSeen);
}

#endif

}  // namespace

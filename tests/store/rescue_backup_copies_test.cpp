// A rescue that takes records from a backup leaves no copy of a password of
// the backup in the memory it frees: the records it reads from the backup,
// those it adds and those it passes over, are wiped when they are let go.
#include "store/engine_access.h"
#include "store/vault_backups.h"
#include "store/vault_rescue.h"
#include "support/freed_blocks.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const std::string kKey = "竹影 key";
const std::string kMarker = "test marker 15c";

struct BackupSecretCase {
  const char* name;
  std::string password;
  bool added;  // the record holding it comes back from the backup; else the file's record of its name stands
};

void PrintTo(const BackupSecretCase& c, std::ostream* out) { *out << c.name; }

class RescueBackupCopiesTest : public ::testing::TestWithParam<BackupSecretCase> {
 protected:
  void TearDown() override { CloseDatabase(); }

  TempDir dir;
  std::string path = dir.file("mydb.dat");
};

TEST_P(RescueBackupCopiesTest, NoFreedBlockHoldsAPasswordOfTheBackup) {
  const BackupSecretCase& c = GetParam();
  std::vector<Record> records = sampleRecords(300);
  std::vector<Record> backup = records;
  if (c.added) {
    backup.push_back({"only in the backup", "u", c.password});
  } else {
    backup[150].password = c.password;
  }
  createVault(path, kKey, backup);
  std::filesystem::create_directory(BackupFolderOf(path));
  copyFile(path, BackupFolderOf(path) + "/mydb-20261219-203105.dat");
  removeFile(path);
  createVault(path, kKey, records);
  ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));
  int rescued = -1;
  RescueSources sources;
  {
    FreedCopies copies(c.password);
    ASSERT_EQ(kRescued, RescueStoreVault(path, kMarker, &rescued, &sources));
    EXPECT_EQ(0, copies.count());
  }
  EXPECT_EQ(c.added ? 1 : 0, sources.fromBackup);
  CloseDatabase();
  if (c.added) records.push_back(backup.back());
  EXPECT_TRUE(holdsRecords(path, kKey, records));
}

// A short text lives inside the string itself, a long one in a block of its own.
INSTANTIATE_TEST_SUITE_P(
    Secrets, RescueBackupCopiesTest,
    ::testing::Values(BackupSecretCase{"ShortAdded", "Sh0rt!pw", true},
                      BackupSecretCase{"LongAdded", "a much longer password of the backup, 竹影 and all", true},
                      BackupSecretCase{"ShortPassedOver", "Sh0rt!pw", false},
                      BackupSecretCase{"LongPassedOver", "a much longer password of the backup, 竹影 and all", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

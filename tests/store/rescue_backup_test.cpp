// The rescue's second source: after the records read from a damaged file,
// those of the newest backup that opens under the same key which the file's
// records lack. Fixture vaults and backups are made here, a page damaged as
// the other rescue tests damage one.
#include "store/backup_merge.h"
#include "store/backup_records.h"
#include "store/engine_access.h"
#include "store/vault_backups.h"
#include "store/vault_rescue.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"
#include "support/vault_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

// Records compared and printed where the merge's table of cases needs them.
bool operator==(const VaultRecord& a, const VaultRecord& b) {
  return a.rowId == b.rowId && a.name == b.name && a.userName == b.userName && a.password == b.password;
}

void PrintTo(const VaultRecord& r, std::ostream* out) {
  *out << "{" << r.rowId << ", " << r.name << ", " << r.userName << ", " << r.password << "}";
}

namespace {

const std::string kKey = "竹影 key";
const std::string kOlderKey = "an older password";
const std::string kMarker = "test marker 15c";

// The records of a vault a rescue recovers a leaf's worth short of: long
// passwords on overflow pages among them.
std::vector<Record> vaultRecords() {
  std::vector<Record> records = sampleRecords(300);
  for (int i = 0; i < 300; i += 9) records[static_cast<std::size_t>(i)].password += std::string(2600, 'o');
  return records;
}

std::vector<Record> without(const std::vector<Record>& records, const std::set<long long>& lost) {
  std::vector<Record> kept;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (lost.count(static_cast<long long>(i + 1)) == 0) kept.push_back(records[i]);
  }
  return kept;
}

// What the backups folder holds in a case: each backup's records and key,
// newest first.
struct BackupFixture {
  int recordsBehind;  // the backup holds the vault's records but its last ones
  const std::string* key;
};

struct RescueCase {
  const char* name;
  std::vector<BackupFixture> backups;
  bool everyRecordBack;  // else: the damaged leaf's records are lost
  int usedBackup;        // index into backups; -1: none used
  int notOpening;
};

void PrintTo(const RescueCase& c, std::ostream* out) { *out << c.name; }

class RescueWithBackupTest : public ::testing::TestWithParam<RescueCase> {
 protected:
  void TearDown() override { CloseDatabase(); }

  // A backup of the vault's first records under key, oldest first, each a
  // copy of the vault while it held them, under a name of the backups'
  // folder (mydb-YYYYMMDD-HHMMSS.dat).
  void takeBackups(const std::vector<BackupFixture>& newestFirst) {
    std::filesystem::create_directory(BackupFolderOf(path));
    int minute = 10;
    for (auto each = newestFirst.rbegin(); each != newestFirst.rend(); ++each) {
      const std::vector<Record> first(records.begin(), records.end() - each->recordsBehind);
      removeFile(path);
      createVault(path, *each->key, first);
      copyFile(path, BackupFolderOf(path) + "/mydb-20261219-20" + std::to_string(minute++) + "05.dat");
    }
    ASSERT_EQ(newestFirst.size(), ListBackups(path).size());
  }

  TempDir dir;
  std::string path = dir.file("mydb.dat");
  std::vector<Record> records = vaultRecords();
};

TEST_P(RescueWithBackupTest, AddsTheRecordsOfTheNewestBackupThatOpensUnderTheKey) {
  const RescueCase& c = GetParam();
  takeBackups(c.backups);
  const std::vector<VaultBackup> backups = ListBackups(path);
  removeFile(path);
  createVault(path, kKey, records);
  const PageMap map = mapPages(path, kKey);
  const auto leaf = middleLeaf(map);
  ASSERT_EQ(0u, leaf->second.count(300));  // the record the backup lacks is read from the file
  damagePage(path, leaf->first);

  ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));
  int rescued = -1;
  RescueSources sources;
  ASSERT_EQ(kRescued, RescueStoreVault(path, kMarker, &rescued, &sources));
  const std::vector<Record> expected = c.everyRecordBack ? records : without(records, leaf->second);
  EXPECT_TRUE(holdsRecords(path, kKey, expected));
  EXPECT_EQ(static_cast<int>(expected.size()), rescued);
  EXPECT_EQ(static_cast<int>(records.size() - leaf->second.size()), sources.fromFile);
  EXPECT_EQ(c.everyRecordBack ? static_cast<int>(leaf->second.size()) : 0, sources.fromBackup);
  EXPECT_EQ(c.usedBackup < 0 ? std::string() : backups[static_cast<std::size_t>(c.usedBackup)].stamp,
            sources.backupStamp);
  EXPECT_EQ(c.notOpening, sources.backupsNotOpening);
  // The backups are read, never changed.
  EXPECT_EQ(backups.size(), ListBackups(path).size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RescueWithBackupTest,
    ::testing::Values(RescueCase{"BackupOneRecordBehind", {{1, &kKey}}, true, 0, 0},
                      RescueCase{"NoBackup", {}, false, -1, 0},
                      RescueCase{"BackupUnderAnOlderPassword", {{1, &kOlderKey}}, false, -1, 1},
                      // The newest backup is under the older password; the one before it serves.
                      RescueCase{"NewestUnderAnOlderPassword", {{1, &kOlderKey}, {5, &kKey}}, true, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A backup damaged on a record page is passed over as one that does not open.
TEST(RescueBackupReadTest, ABackupThatCannotBeReadWholeGivesNoRecords) {
  TempDir dir;
  const std::string path = dir.file("backup.dat");
  createVault(path, kKey, vaultRecords());
  ASSERT_TRUE(OpenDatabase(dir.file("store.dat").c_str(), kKey));
  std::vector<VaultRecord> read;
  ASSERT_TRUE(ReadBackupRecords(path, kMarker, &read));
  EXPECT_EQ(300u, read.size());
  EXPECT_EQ(300, CountBackupRecords(path, kMarker));
  EXPECT_EQ(-1, CountBackupRecords(path, "another marker"));

  const PageMap map = mapPages(path, kKey);
  damagePage(path, middleLeaf(map)->first);
  EXPECT_FALSE(ReadBackupRecords(path, kMarker, &read));
  EXPECT_TRUE(read.empty());
  EXPECT_EQ(-1, CountBackupRecords(path, kMarker));
  CloseDatabase();
}

// The rules of the merge, record by record.
VaultRecord rec(long long rowId, const char* name, const char* user, const char* password) {
  return VaultRecord{rowId, name, user, password};
}

struct MergeCase {
  const char* name;
  std::vector<VaultRecord> rescued, backup;
  std::vector<VaultRecord> merged;
  int added;
};

void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.name; }

class MergeBackupRecordsTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeBackupRecordsTest, AddsTheBackupsRecordsWhoseNamesTheRescuedLack) {
  const MergeCase& c = GetParam();
  std::vector<VaultRecord> merged{rec(9, "left", "over", "from before")};
  EXPECT_EQ(c.added, MergeBackupRecords(c.rescued, c.backup, &merged));
  EXPECT_EQ(c.merged, merged);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, MergeBackupRecordsTest,
    ::testing::Values(
        MergeCase{
            "SameRecordAddsNothing", {rec(1, "a", "u", "p")}, {rec(1, "a", "u", "p")}, {rec(1, "a", "u", "p")}, 0},
        MergeCase{"ANameTheRescuedLackIsAdded",
                  {rec(1, "a", "u", "p")},
                  {rec(1, "a", "u", "p"), rec(2, "b", "v", "q")},
                  {rec(1, "a", "u", "p"), rec(2, "b", "v", "q")},
                  1},
        MergeCase{"TheRescuedValuesWin",
                  {rec(1, "a", "new user", "new password")},
                  {rec(1, "a", "u", "p")},
                  {rec(1, "a", "new user", "new password")},
                  0},
        // Two records of one name in the backup, a name the rescued lack: both were in the vault.
        MergeCase{"EveryRecordOfAMissingName",
                  {},
                  {rec(4, "b", "v", "q"), rec(5, "b", "w", "r")},
                  {rec(4, "b", "v", "q"), rec(5, "b", "w", "r")},
                  2},
        // A row id the rescued set holds under another name: the backup's record gets a new one, after
        // every record that keeps its own; so do rescued records without one.
        MergeCase{
            "ATakenRowIdIsGivenUp",
            {rec(0, "lost and found", "x", "y"), rec(3, "c", "u", "p")},
            {rec(3, "b", "v", "q"), rec(4, "d", "w", "r")},
            {rec(3, "c", "u", "p"), rec(4, "d", "w", "r"), rec(0, "lost and found", "x", "y"), rec(0, "b", "v", "q")},
            2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Backups of the vault: which files count as backups and in what order,
// the copy a login takes of a sound file (and of no other), the rotation,
// the re-key after a password change, and both of them over a disk that
// fails at every file operation in turn.
#include "store/vault_backups.h"

#include "codec/codec.h"
#include "store/engine_access.h"
#include "support/fault_vfs.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"
#include "support/vault_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

const std::string kKey = "竹影 key";
const std::string kNewKey = "新的 key 2";

namespace fs = std::filesystem;

std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  if (!fs::exists(fs::u8path(folder))) return names;
  for (const auto& entry : fs::directory_iterator(fs::u8path(folder))) names.insert(entry.path().filename().u8string());
  return names;
}

std::string nameOf(const std::string& path) { return fs::u8path(path).filename().u8string(); }

std::vector<std::string> namesOf(const std::vector<VaultBackup>& backups) {
  std::vector<std::string> names;
  for (const VaultBackup& backup : backups) names.push_back(nameOf(backup.path));
  return names;
}

// Whether the file at path opens under key by itself and reads as sound.
bool opensUnder(const std::string& path, const std::string& key) {
  sqlite3* db = openWithKey(path, key, nullptr, SQLITE_OPEN_READONLY);
  if (db == nullptr) return false;
  const bool sound = integrityCheck(db) == "ok" &&
                     sqlite3_exec(db, "select count(*) from password", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return sound;
}

bool anyUnfinished(const std::string& folder) {
  for (const std::string& name : namesIn(folder)) {
    if (name.find(".unfinished") != std::string::npos) return true;
  }
  return false;
}

class VaultBackupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    createVault(path, kKey, sampleRecords(40));
    ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));
  }
  void TearDown() override { CloseDatabase(); }

  // One more record: the file differs from every copy made before.
  void changeVault() {
    ASSERT_TRUE(ExecStatement("insert into password values(?1,'u','p')", {"record " + std::to_string(++changes)}));
  }
  BackupOutcome take(int keep = kDefaultBackupCount, const char* vfs = nullptr) {
    BackupRequest request;
    request.readSound = true;
    request.keep = keep;
    request.vfs = vfs;
    return TakeBackup(path, request);
  }
  // count backups, each of a different state of the vault.
  void makeBackups(int count) {
    for (int i = 0; i < count; ++i) {
      changeVault();
      ASSERT_EQ(BackupOutcome::kMade, take());
    }
  }

  TempDir dir;
  std::string path = dir.file("mydb.dat");
  std::string folder = dir.file("backups");
  int changes = 0;
};

TEST(BackupFolderTest, IsTheFolderBackupsBesideTheVault) {
  EXPECT_EQ("C:/Users/u/AppData/Roaming/zarvik/backups", BackupFolderOf("C:/Users/u/AppData/Roaming/zarvik/mydb.dat"));
  EXPECT_EQ("C:\\data\\zarvik\\backups", BackupFolderOf("C:\\data\\zarvik\\mydb.dat"));
}

TEST_F(VaultBackupsTest, OnlyCompleteBackupsAreListedNewestFirst) {
  ASSERT_TRUE(fs::create_directory(fs::u8path(folder)));
  for (const char* name :
       {"mydb-20260105-090000.dat", "mydb-20260105-090000-2.dat", "mydb-20260105-090000-10.dat",
        "mydb-20251231-235959.dat", "mydb-20260105-090001.dat", "mydb.dat.unfinished",
        "mydb-20260105-090002.dat.unfinished", "mydb-20260105-090002.dat.unfinished-journal", "mydb-20260105-0900.dat",
        "mydb-20260105-090000-1.dat", "mydb-20260105-090000-02.dat", "mydb-2026010a-090000.dat",
        "mydb-20260105-090000.dat-journal", "other-20260105-090000.dat"}) {
    writeFileBytes(folder + "/" + name, Bytes(10, 1));
  }
  ASSERT_TRUE(fs::create_directory(fs::u8path(folder + "/mydb-20260106-090000.dat")));
  const std::vector<VaultBackup> backups = ListBackups(path);
  EXPECT_EQ(
      (std::vector<std::string>{"mydb-20260105-090001.dat", "mydb-20260105-090000-10.dat", "mydb-20260105-090000-2.dat",
                                "mydb-20260105-090000.dat", "mydb-20251231-235959.dat"}),
      namesOf(backups));
  ASSERT_EQ(5u, backups.size());
  EXPECT_EQ("20260105-090001", backups[0].stamp);
  EXPECT_EQ("20260105-090000", backups[1].stamp);
}

TEST_F(VaultBackupsTest, NoFolderMeansNoBackups) { EXPECT_TRUE(ListBackups(path).empty()); }

TEST_F(VaultBackupsTest, ALoginCopiesTheFileByteForByteOnceUntilItChanges) {
  ASSERT_EQ(BackupOutcome::kMade, take());
  std::vector<VaultBackup> backups = ListBackups(path);
  ASSERT_EQ(1u, backups.size());
  EXPECT_EQ(readFileBytes(path), readFileBytes(backups[0].path));
  EXPECT_EQ("mydb-" + backups[0].stamp + ".dat", nameOf(backups[0].path));
  EXPECT_TRUE(opensUnder(backups[0].path, kKey));

  EXPECT_EQ(BackupOutcome::kNotNeeded, take());
  EXPECT_EQ(1u, ListBackups(path).size());

  changeVault();
  ASSERT_EQ(BackupOutcome::kMade, take());
  backups = ListBackups(path);
  ASSERT_EQ(2u, backups.size());
  EXPECT_EQ(readFileBytes(path), readFileBytes(backups[0].path));
  EXPECT_NE(readFileBytes(backups[0].path), readFileBytes(backups[1].path));
  EXPECT_FALSE(anyUnfinished(folder));
}

TEST_F(VaultBackupsTest, TheEleventhCopyPushesOutTheOldestOnly) {
  makeBackups(10);
  const std::vector<VaultBackup> ten = ListBackups(path);
  ASSERT_EQ(10u, ten.size());
  changeVault();
  ASSERT_EQ(BackupOutcome::kMade, take());
  const std::vector<VaultBackup> after = ListBackups(path);
  ASSERT_EQ(10u, after.size());
  EXPECT_EQ(readFileBytes(path), readFileBytes(after[0].path));
  for (std::size_t i = 1; i < after.size(); ++i) EXPECT_EQ(ten[i - 1].path, after[i].path);
  EXPECT_FALSE(fileExists(ten.back().path));
  EXPECT_EQ(10u, namesIn(folder).size());
  // A copy in the same second as the rest (as these are, mostly) comes
  // first too, though the name the oldest bore is free again.
  changeVault();
  ASSERT_EQ(BackupOutcome::kMade, take());
  const std::vector<VaultBackup> twelfth = ListBackups(path);
  ASSERT_EQ(10u, twelfth.size());
  EXPECT_EQ(readFileBytes(path), readFileBytes(twelfth[0].path));
  EXPECT_EQ(BackupOutcome::kNotNeeded, take());
}

TEST_F(VaultBackupsTest, AFewerCountPrunesDownToItAndZeroTakesAndRemovesNothing) {
  makeBackups(5);
  changeVault();
  EXPECT_EQ(BackupOutcome::kNotWanted, take(0));
  EXPECT_EQ(5u, ListBackups(path).size());
  ASSERT_EQ(BackupOutcome::kMade, take(2));
  const std::vector<VaultBackup> after = ListBackups(path);
  ASSERT_EQ(2u, after.size());
  EXPECT_EQ(readFileBytes(path), readFileBytes(after[0].path));
}

// What makes a file unfit to copy, with ten sound backups in place (and a
// count of one, so that any copy would push nine out).
struct UnsoundCase {
  const char* name;
  std::function<void(const std::string& path, BackupRequest* request)> spoil;
};

void PrintTo(const UnsoundCase& c, std::ostream* out) { *out << c.name; }

class VaultBackupsUnsoundTest : public VaultBackupsTest, public ::testing::WithParamInterface<UnsoundCase> {};

TEST_P(VaultBackupsUnsoundTest, IsNeverCopiedAndPushesNoBackupOut) {
  makeBackups(10);
  changeVault();
  std::set<std::string> before = namesIn(folder);
  CloseDatabase();
  BackupRequest request;
  request.readSound = true;
  request.keep = 1;
  GetParam().spoil(path, &request);
  ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));
  EXPECT_EQ(BackupOutcome::kNotSound, TakeBackup(path, request));
  EXPECT_EQ(before, namesIn(folder));
}

INSTANTIATE_TEST_SUITE_P(Cases, VaultBackupsUnsoundTest,
                         ::testing::Values(UnsoundCase{"TheLoginsReadFoundDamage",
                                                       [](const std::string&, BackupRequest* r) {
                                                         r->readSound = false;
                                                       }},
                                           UnsoundCase{"TheQuickCheckFindsADamagedPage",
                                                       [](const std::string& path, BackupRequest*) {
                                                         const PageMap map = mapPages(path, kKey);
                                                         damagePage(path, middleLeaf(map)->first);
                                                       }},
                                           UnsoundCase{"AJournalLiesBeside",
                                                       [](const std::string& path, BackupRequest*) {
                                                         writeFileBytes(path + "-journal", Bytes(512, 0));
                                                       }}),
                         [](const ::testing::TestParamInfo<UnsoundCase>& info) { return info.param.name; });

// The keys the store reads under before and after a change of its password.
struct KeyPair {
  CodecKey* oldKey = nullptr;
  CodecKey* newKey = nullptr;
  ~KeyPair() {
    codecFreeKey(oldKey);
    codecFreeKey(newKey);
  }
};

void changeStoreKey(KeyPair* keys) {
  keys->oldKey = CopyStoreKey();
  ASSERT_EQ(0, RekeyDatabase(kNewKey));
  keys->newKey = CopyStoreKey();
}

TEST_F(VaultBackupsTest, AfterAChangeOnlyTheNewPasswordOpensEachBackup) {
  makeBackups(3);
  std::vector<std::vector<Record>> held;
  for (const VaultBackup& backup : ListBackups(path)) {
    sqlite3* db = openWithKey(backup.path, kKey);
    held.emplace_back();
    ASSERT_TRUE(readRecords(db, &held.back()));
    sqlite3_close(db);
  }
  // A copy under some other password (left by hand) is no copy of this vault's.
  createVault(folder + "/mydb-20200101-000000.dat", "a stranger's key", sampleRecords(3));
  KeyPair keys;
  changeStoreKey(&keys);
  const RekeyTally tally = RekeyBackups(path, keys.oldKey, keys.newKey);
  EXPECT_EQ(3, tally.carried);
  EXPECT_EQ(1, tally.removed);
  EXPECT_EQ(0, tally.left);
  const std::vector<VaultBackup> after = ListBackups(path);
  ASSERT_EQ(3u, after.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_TRUE(holdsRecords(after[i].path, kNewKey, held[i])) << after[i].path;
    EXPECT_FALSE(opensUnder(after[i].path, kKey)) << after[i].path;
  }
  EXPECT_FALSE(anyUnfinished(folder));
}

// Over a disk that fails at the n-th operation, for every n until the work
// runs through without meeting the fault.
class VaultBackupsFaultTest : public VaultBackupsTest, public ::testing::WithParamInterface<FaultMode> {
 protected:
  void SetUp() override {
    installFaultVfs();
    VaultBackupsTest::SetUp();
  }
  // Every backup listed opens by itself under key and is sound, and (after
  // a fault that ended, or when nothing failed) no unfinished file is left.
  void expectWholeBackups(const std::string& key) {
    for (const VaultBackup& backup : ListBackups(path)) EXPECT_TRUE(opensUnder(backup.path, key)) << backup.path;
  }
};

TEST_P(VaultBackupsFaultTest, ACopyCutShortLeavesTheVaultAndEveryBackupWhole) {
  makeBackups(10);
  changeVault();
  CloseDatabase();
  const std::set<std::string> ten = namesIn(folder);
  const std::string saved = dir.file("saved");
  fs::copy(fs::u8path(folder), fs::u8path(saved));
  const Bytes vault = readFileBytes(path);
  std::vector<Record> records = sampleRecords(40);
  for (int i = 1; i <= changes; ++i) records.push_back({"record " + std::to_string(i), "u", "p"});
  int failed = 0;
  bool finished = false;
  for (int failAt = 1; failAt < 500 && !finished; ++failAt) {
    SCOPED_TRACE("failing at operation " + std::to_string(failAt));
    fs::remove_all(fs::u8path(folder));
    fs::copy(fs::u8path(saved), fs::u8path(folder));
    // The store's connection (the quick check) goes over the failing disk too.
    sqlite3_vfs* usual = sqlite3_vfs_find(nullptr);
    sqlite3_vfs_register(sqlite3_vfs_find(kFaultyCodecVfs), 1);
    ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));
    armFault(GetParam(), failAt);
    testing::internal::CaptureStderr();
    const BackupOutcome outcome = take(kDefaultBackupCount, kFaultyCodecVfs);
    testing::internal::GetCapturedStderr();
    const bool fired = faultFired();
    disarmFault();
    CloseDatabase();
    sqlite3_vfs_register(usual, 1);
    EXPECT_EQ(vault, readFileBytes(path));
    EXPECT_TRUE(holdsRecords(path, kKey, records));
    expectWholeBackups(kKey);
    const std::vector<VaultBackup> backups = ListBackups(path);
    if (outcome == BackupOutcome::kMade) {
      // The copy is whole; a removal the fault refused leaves one more.
      ASSERT_FALSE(backups.empty());
      EXPECT_EQ(vault, readFileBytes(backups[0].path));
      EXPECT_LE(backups.size(), 11u);
      EXPECT_GE(backups.size(), 10u);
      finished = !fired;
      continue;
    }
    ++failed;
    EXPECT_TRUE(fired);
    EXPECT_EQ(BackupOutcome::kFailed, outcome);
    // Nothing pushed out; an unfinished file the failing disk would not let
    // go of stands under no backup's name, and the next copy removes it.
    const std::set<std::string> names = namesIn(folder);
    for (const std::string& name : ten) EXPECT_EQ(1u, names.count(name)) << name;
    EXPECT_EQ(10u, backups.size());
    if (GetParam() == FaultMode::kTransient) {
      EXPECT_FALSE(anyUnfinished(folder));
    }
  }
  EXPECT_TRUE(finished);
  EXPECT_GT(failed, 0);
  EXPECT_FALSE(anyUnfinished(folder));
}

TEST_P(VaultBackupsFaultTest, AReKeyCutShortLeavesNoBackupUnderTheOldPasswordThatItCouldRemove) {
  makeBackups(3);
  CloseDatabase();
  const TempDir savedDir;
  const std::string saved = savedDir.path();
  fs::copy(fs::u8path(folder), fs::u8path(saved + "/backups"));
  copyFile(path, saved + "/mydb.dat");
  int failed = 0;
  bool finished = false;
  for (int failAt = 1; failAt < 2000 && !finished; ++failAt) {
    SCOPED_TRACE("failing at operation " + std::to_string(failAt));
    fs::remove_all(fs::u8path(folder));
    fs::copy(fs::u8path(saved + "/backups"), fs::u8path(folder));
    copyFile(saved + "/mydb.dat", path);
    ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));
    KeyPair keys;
    changeStoreKey(&keys);
    armFault(GetParam(), failAt);
    const RekeyTally tally = RekeyBackups(path, keys.oldKey, keys.newKey, kFaultyCodecVfs);
    const bool fired = faultFired();
    disarmFault();
    CloseDatabase();
    EXPECT_TRUE(opensUnder(path, kNewKey));
    int underNew = 0;
    int underOld = 0;
    for (const VaultBackup& backup : ListBackups(path)) {
      const bool isNew = opensUnder(backup.path, kNewKey);
      const bool isOld = opensUnder(backup.path, kKey);
      EXPECT_TRUE(isNew != isOld) << backup.path;
      underNew += isNew ? 1 : 0;
      underOld += isOld ? 1 : 0;
    }
    EXPECT_EQ(tally.carried, underNew);
    EXPECT_EQ(tally.left, underOld);
    EXPECT_EQ(3, tally.carried + tally.removed + tally.left);
    if (GetParam() == FaultMode::kTransient) {
      EXPECT_EQ(0, tally.left);
      EXPECT_FALSE(anyUnfinished(folder));
    }
    if (tally.carried == 3) {
      finished = !fired;
      continue;
    }
    ++failed;
    EXPECT_TRUE(fired);
  }
  EXPECT_TRUE(finished);
  EXPECT_GT(failed, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, VaultBackupsFaultTest,
                         ::testing::Values(FaultMode::kTransient, FaultMode::kPersistent, FaultMode::kDiskFull),
                         [](const auto& info) {
                           switch (info.param) {
                             case FaultMode::kTransient: return "Once";
                             case FaultMode::kPersistent: return "FromThenOn";
                             default: return "DiskFull";
                           }
                         });

}  // namespace

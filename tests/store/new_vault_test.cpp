// A first start is all or nothing: a process that dies at any step of making
// a vault leaves either no vault (the next start is a first start again) or
// a whole one, and a vault that is there already is never touched.
#include "store/new_vault.h"

#include "support/temp_dir.h"
#include "support/vault_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#ifndef _WIN32
#include "support/dying_vfs.h"
#endif

namespace {

const std::string kKey = "竹影 key";
const std::string kMarker = "test marker 15c";

// The marker as a login reads it: empty when the key is wrong or the file
// holds none.
std::string markerOf(const std::string& path, const std::string& key) {
  sqlite3* db = openWithKey(path, key, nullptr, SQLITE_OPEN_READWRITE);
  if (db == nullptr) return "";
  std::string marker;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "select key from key", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    marker = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return marker;
}

std::set<std::string> namesIn(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A vault in the middle of a change that has reached the disk, as a process
// that died there leaves it: the file and its hot journal.
struct CutOffChange {
  Bytes file, journal;
};

CutOffChange cutOffChange(const std::string& path, const std::string& key) {
  sqlite3* db = openWithKey(path, key);
  // A cache of one page makes the engine write pages before the commit.
  EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, "PRAGMA cache_size=1; BEGIN; UPDATE password SET username='changed'", nullptr,
                                    nullptr, nullptr));
  CutOffChange change{readFileBytes(path), readFileBytes(path + "-journal")};
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_FALSE(change.journal.empty());
  return change;
}

class NewVaultTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir.file("mydb.dat");
  std::string unfinished = UnfinishedVaultPath(path);
};

TEST_F(NewVaultTest, MakesAWholeVaultUnderItsNameAndNothingElse) {
  ASSERT_TRUE(CreateVaultFile(path, kKey, kMarker));
  EXPECT_EQ(std::set<std::string>{"mydb.dat"}, namesIn(dir));
  EXPECT_EQ(kMarker, markerOf(path, kKey));
  EXPECT_EQ("", markerOf(path, "another key"));
  EXPECT_FALSE(startsAsDatabase(readFileBytes(path), ""));
  EXPECT_TRUE(holdsRecords(path, kKey, {}));
}

// What lies in the folder before a vault is made there.
struct BeforeCase {
  const char* name;
  std::function<void(const std::string& path)> lay;
  bool created;
};

void PrintTo(const BeforeCase& c, std::ostream* out) { *out << c.name; }

class NewVaultBeforeTest : public NewVaultTest, public ::testing::WithParamInterface<BeforeCase> {};

TEST_P(NewVaultBeforeTest, ClearsWhatADeadCreationLeftButNeverTouchesAVault) {
  const BeforeCase& c = GetParam();
  c.lay(path);
  std::map<std::string, Bytes> before;
  for (const std::string& name : namesIn(dir)) {
    if (!std::filesystem::is_directory(dir.file(name))) before[name] = readFileBytes(dir.file(name));
  }
  EXPECT_EQ(c.created, CreateVaultFile(path, kKey, kMarker));
  if (c.created) {
    EXPECT_EQ(std::set<std::string>{"mydb.dat"}, namesIn(dir));
    EXPECT_EQ(kMarker, markerOf(path, kKey));
    EXPECT_TRUE(holdsRecords(path, kKey, {}));
    return;
  }
  // Everything there stays as it was, and nothing new is left.
  std::set<std::string> names;
  for (const auto& [name, bytes] : before) {
    names.insert(name);
    EXPECT_EQ(bytes, readFileBytes(dir.file(name))) << name;
  }
  for (const std::string& name : namesIn(dir)) {
    if (std::filesystem::is_directory(dir.file(name))) names.insert(name);
  }
  EXPECT_EQ(names, namesIn(dir));
}

const std::vector<Record> kRecords = sampleRecords(40);

INSTANTIATE_TEST_SUITE_P(
    Folder, NewVaultBeforeTest,
    ::testing::Values(BeforeCase{"LeftoversOfADeadCreation",
                                 [](const std::string& path) {
                                   writeFileBytes(UnfinishedVaultPath(path), Bytes(3000, 0x5a));
                                   writeFileBytes(UnfinishedVaultPath(path) + "-journal", Bytes(700, 0xa5));
                                 },
                                 true},
                      // A journal without its database, say of a vault that was deleted,
                      // would be played back into the new vault and spoil it.
                      BeforeCase{"HotJournalWithoutItsVault",
                                 [](const std::string& path) {
                                   createVault(path, "old key", kRecords);
                                   const CutOffChange change = cutOffChange(path, "old key");
                                   removeFile(path);
                                   writeFileBytes(path + "-journal", change.journal);
                                 },
                                 true},
                      BeforeCase{"Vault", [](const std::string& path) { createVault(path, kKey, kRecords); }, false},
                      BeforeCase{"VaultWithLeftovers",
                                 [](const std::string& path) {
                                   createVault(path, kKey, kRecords);
                                   writeFileBytes(UnfinishedVaultPath(path), Bytes(3000, 0x5a));
                                 },
                                 false},
                      BeforeCase{"VaultCutOffInAChange",
                                 [](const std::string& path) {
                                   createVault(path, kKey, kRecords);
                                   const CutOffChange change = cutOffChange(path, kKey);
                                   writeFileBytes(path, change.file);
                                   writeFileBytes(path + "-journal", change.journal);
                                 },
                                 false},
                      BeforeCase{"EmptyFile", [](const std::string& path) { writeFileBytes(path, Bytes()); }, false},
                      BeforeCase{"FolderUnderTheVaultsName",
                                 [](const std::string& path) { std::filesystem::create_directory(path); }, false},
                      BeforeCase{"FolderWhereTheJournalGoes",
                                 [](const std::string& path) { std::filesystem::create_directory(path + "-journal"); },
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NewVaultTest, AVaultCutOffInAChangeStillRollsBackAfterARefusedCreation) {
  createVault(path, kKey, kRecords);
  const CutOffChange change = cutOffChange(path, kKey);
  writeFileBytes(path, change.file);
  writeFileBytes(path + "-journal", change.journal);
  EXPECT_FALSE(CreateVaultFile(path, kKey, kMarker));
  EXPECT_TRUE(holdsRecords(path, kKey, kRecords));
}

#ifndef _WIN32

TEST(NewVaultKillTest, ADeathAtAnyStepLeavesAFirstStartOrAVaultThatOpens) {
  int killed = 0;
  bool leftoversSeen = false;
  for (int n = 1; n < 10000; ++n) {
    SCOPED_TRACE("killed before file operation " + std::to_string(n));
    TempDir dir;
    const std::string path = dir.file("mydb.dat");
    const bool died = runKilledAt(n, [&] { return CreateVaultFile(path, kKey, kMarker); });
    if (fileExists(path)) {
      // A vault under its name is whole: the next start logs in.
      EXPECT_EQ(kMarker, markerOf(path, kKey));
      EXPECT_FALSE(CreateVaultFile(path, kKey, kMarker));
    } else {
      // Otherwise the next start is a first start, and it succeeds.
      EXPECT_TRUE(died);
      leftoversSeen = leftoversSeen || namesIn(dir).size() > 0;
      EXPECT_TRUE(CreateVaultFile(path, "next key", kMarker));
      EXPECT_EQ(kMarker, markerOf(path, "next key"));
      EXPECT_TRUE(holdsRecords(path, "next key", {}));
    }
    EXPECT_EQ(std::set<std::string>{"mydb.dat"}, namesIn(dir));
    if (!died) break;
    ++killed;
  }
  // Every step of a creation was cut off once, the unfinished file among them.
  EXPECT_GT(killed, 20);
  EXPECT_TRUE(leftoversSeen);
}

#endif

}  // namespace

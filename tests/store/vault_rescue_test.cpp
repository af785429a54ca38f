// A damaged vault: the copy kept of it, and the rescue of every record that
// can still be read into a new vault put in its place, with one byte changed
// in a leaf, an interior, an overflow page, or page 1.
#include "store/vault_rescue.h"

#include "store/engine_access.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"
#include "support/vault_pages.h"

#include <gtest/gtest.h>
#include <sqlite3recover.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#ifndef _WIN32
#include "support/dying_vfs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>
#endif

namespace {

const std::string kKey = "竹影 key";
const std::string kMarker = "test marker 15c";

// Records with texts of every length; the long passwords, each unlike the
// others, run over overflow pages.
std::vector<Record> rescueRecords(int n) {
  std::vector<Record> records = sampleRecords(n);
  for (int i = 0; i < n; i += 7) {
    std::string tagged;
    while (tagged.size() < 2600) tagged += "<" + std::to_string(i) + ">";
    records[static_cast<std::size_t>(i)].password = tagged;
  }
  return records;
}

std::vector<Record> withoutRowIds(const std::vector<Record>& records, const std::set<long long>& lost) {
  std::vector<Record> kept;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (lost.count(static_cast<long long>(i + 1)) == 0) kept.push_back(records[i]);
  }
  return kept;
}

class VaultRescueTest : public ::testing::Test {
 protected:
  void TearDown() override { CloseDatabase(); }

  TempDir dir;
  std::string path = dir.file("mydb.dat");
  std::vector<Record> records = rescueRecords(300);
};

// Where the byte is changed, and which row ids go with the page.
struct DamageCase {
  const char* name;
  std::function<int(const PageMap&, const std::string& path, std::set<long long>* lost)> pick;
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class VaultRescueDamageTest : public VaultRescueTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(VaultRescueDamageTest, RescuesEveryRecordButThoseOnTheDamagedPage) {
  createVault(path, kKey, records);
  const PageMap map = mapPages(path, kKey);
  std::set<long long> lost;
  const int page = GetParam().pick(map, path, &lost);
  ASSERT_GT(page, 0);
  damagePage(path, page);
  const Bytes damaged = readFileBytes(path);

  // The store meets the damage, keeps a copy, and rescues.
  ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));
  const std::string copy = KeepDamagedCopy(path);
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(damaged, readFileBytes(copy));
  int rescued = -1;
  ASSERT_EQ(kRescued, RescueStoreVault(path, kMarker, &rescued));
  const std::vector<Record> expected = withoutRowIds(records, lost);
  EXPECT_EQ(static_cast<int>(expected.size()), rescued);
  EXPECT_TRUE(holdsRecords(path, kKey, expected));
  EXPECT_EQ(damaged, readFileBytes(copy));

  // The store's own connection now reads the new vault.
  long long count = -1;
  EXPECT_TRUE(QueryStatement(
      "select count(*) from password", {},
      [](void* context, int, const char* const* values, const int*) {
        *static_cast<long long*>(context) = std::stoll(values[0]);
      },
      &count));
  EXPECT_EQ(static_cast<long long>(expected.size()), count);
  EXPECT_TRUE(ExecStatement("insert into password values('after','the','rescue')"));
}

INSTANTIATE_TEST_SUITE_P(Pages, VaultRescueDamageTest,
                         ::testing::Values(
                             // A leaf in the middle of the table: the records after it are found too.
                             DamageCase{"Leaf",
                                        [](const PageMap& map, const std::string&, std::set<long long>* lost) {
                                          const auto leaf = middleLeaf(map);
                                          *lost = leaf->second;
                                          return leaf->first;
                                        }},
                             // The table's root, above every leaf: nothing is lost.
                             DamageCase{"Interior",
                                        [](const PageMap& map, const std::string&, std::set<long long>*) {
                                          EXPECT_EQ(0u, map.rowIdsOn.count(map.passwordRoot));  // not a leaf
                                          return map.passwordRoot;
                                        }},
                             // A piece of one long password: that record alone is lost.
                             DamageCase{"Overflow",
                                        [](const PageMap&, const std::string& path, std::set<long long>* lost) {
                                          *lost = {140 + 1};
                                          return overflowPageHolding(path, kKey, "<140><140>");
                                        }},
                             // Page 1, the header and the schema: the records are all found.
                             DamageCase{"PageOne",
                                        [](const PageMap&, const std::string&, std::set<long long>*) { return 1; }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Page 1 that no longer decrypts to a database: under the vault's own key
// the marker is still found on its page, under another key nothing is.
TEST_F(VaultRescueTest, TheMarkerOutlivesADamagedPageOneUnderItsOwnKeyOnly) {
  createVault(path, kKey, records);
  ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));
  EXPECT_TRUE(MarkerSurvives(path, kMarker));
  damagePage(path, 1);
  EXPECT_TRUE(MarkerSurvives(path, kMarker));
  EXPECT_FALSE(MarkerSurvives(path, "another marker"));
  CloseDatabase();
  ASSERT_TRUE(OpenDatabase(path.c_str(), "another key"));
  EXPECT_FALSE(MarkerSurvives(path, kMarker));
}

// The names in a folder (which may bear Chinese characters), as UTF-8.
std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(folder))) {
    names.insert(entry.path().filename().u8string());
  }
  return names;
}

// Each distinct damaged file (its bytes and its journal's) is copied once:
// the copy made earlier serves again for the same bytes, and a change of
// the file or of its journal gets a copy of its own.
TEST_F(VaultRescueTest, EachDistinctDamagedFileIsCopiedOnceWithItsJournal) {
  createVault(path, kKey, records);
  bool earlier = true;
  const std::string first = KeepDamagedCopy(path, &earlier);
  ASSERT_FALSE(first.empty());
  EXPECT_FALSE(earlier);
  EXPECT_EQ(0u, first.rfind(path + ".damaged-", 0)) << first;
  // YYYYMMDD-HHMMSS
  EXPECT_EQ(15u, first.substr(path.size() + 9).size()) << first;
  EXPECT_EQ(readFileBytes(path), readFileBytes(first));
  EXPECT_FALSE(fileExists(first + "-journal"));

  const std::set<std::string> once = namesIn(dir.path());
  EXPECT_EQ(first, KeepDamagedCopy(path, &earlier));
  EXPECT_TRUE(earlier);
  EXPECT_EQ(once, namesIn(dir.path()));

  // The same file with a journal beside it is another state: a new copy, with the journal.
  writeFileBytes(path + "-journal", Bytes(1536, 0x11));
  const std::string second = KeepDamagedCopy(path, &earlier);
  EXPECT_FALSE(earlier);
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_TRUE(second == first + "-2" || second.size() == first.size()) << second;
  EXPECT_EQ(readFileBytes(path + "-journal"), readFileBytes(second + "-journal"));
  EXPECT_EQ(second, KeepDamagedCopy(path, &earlier));
  EXPECT_TRUE(earlier);

  // Another journal, then other bytes in the file: a new copy each.
  writeFileBytes(path + "-journal", Bytes(1536, 0x22));
  const std::string third = KeepDamagedCopy(path, &earlier);
  EXPECT_FALSE(earlier);
  damagePage(path, 2);
  const std::string fourth = KeepDamagedCopy(path, &earlier);
  EXPECT_FALSE(earlier);
  EXPECT_EQ((std::set<std::string>{first, second, third, fourth}).size(), 4u);
  EXPECT_EQ(readFileBytes(path), readFileBytes(fourth));
  EXPECT_FALSE(fileExists(UnfinishedCopyPath(path)));
}

// A folder with a Chinese name (a user name in the AppData path): a copy
// that cannot be finished (its journal cannot be read) leaves nothing new
// behind, and one that can be is whole.
TEST_F(VaultRescueTest, ACopyInAChineseFolderIsWholeOrLeavesNothing) {
  const std::string folder = dir.path() + "/用户 张三";
  ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::u8path(folder)));
  const std::string vault = folder + "/mydb.dat";
  createVault(vault, kKey, sampleRecords(20));
  ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::u8path(vault + "-journal")));
  EXPECT_EQ("", KeepDamagedCopy(vault));
  EXPECT_EQ((std::set<std::string>{"mydb.dat", "mydb.dat-journal"}), namesIn(folder));

  std::filesystem::remove(std::filesystem::u8path(vault + "-journal"));
  const std::string copy = KeepDamagedCopy(vault);
  ASSERT_FALSE(copy.empty());
  const std::string name = copy.substr(folder.size() + 1);
  EXPECT_EQ((std::set<std::string>{"mydb.dat", name}), namesIn(folder));
  EXPECT_EQ(std::filesystem::file_size(std::filesystem::u8path(vault)),
            std::filesystem::file_size(std::filesystem::u8path(copy)));
}

// A journal beside the damaged vault at rescue time (here another
// program's change in progress): its pages may be half of a change, so no
// rescue is tried; the vault and the journal stay as they are.
TEST_F(VaultRescueTest, ARescueIsNotTriedWhileAJournalLiesBesideTheVault) {
  createVault(path, kKey, records);
  damagePage(path, middleLeaf(mapPages(path, kKey))->first);
  const Bytes damaged = readFileBytes(path);
  sqlite3* other = openWithKey(path, kKey);
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN IMMEDIATE; insert into key values('another program')", nullptr,
                                    nullptr, nullptr));
  ASSERT_TRUE(fileExists(path + "-journal"));
  const Bytes journal = readFileBytes(path + "-journal");

  ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));
  int rescued = -1;
  EXPECT_EQ(kRescueJournalBeside, RescueStoreVault(path, kMarker, &rescued));
  EXPECT_EQ(0, rescued);
  EXPECT_EQ(damaged, readFileBytes(path));
  EXPECT_EQ(journal, readFileBytes(path + "-journal"));
  EXPECT_FALSE(fileExists(UnfinishedVaultPath(path)));
  EXPECT_EQ(SQLITE_OK, sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr));
  sqlite3_close(other);
}

TEST_F(VaultRescueTest, ARescueThatCannotReadLeavesTheVaultAsItWas) {
  createVault(path, kKey, records);
  damagePage(path, mapPages(path, kKey).rowIdsOn.begin()->first);
  const Bytes damaged = readFileBytes(path);
  ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));
  std::filesystem::create_directory(UnfinishedVaultPath(path) + "-journal");  // the new vault cannot be built
  int rescued = -1;
  EXPECT_EQ(kRescueFailed, RescueStoreVault(path, kMarker, &rescued));
  EXPECT_EQ(damaged, readFileBytes(path));
  EXPECT_FALSE(fileExists(UnfinishedVaultPath(path)));
}

#ifndef _WIN32

// A copy cut short by a kill leaves nothing under a copy's name, and the
// next copy removes what it left and is whole.
TEST_F(VaultRescueTest, ACopyCutShortByAKillNeverStandsUnderACopysName) {
  // The vault's bytes arrive through a pipe, so that the copy is known to be
  // under way, and not finished, when its process is killed.
  ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600));
  const pid_t child = ::fork();
  if (child == 0) {
    KeepDamagedCopy(path);
    ::_exit(0);
  }
  const int pipe = ::open(path.c_str(), O_WRONLY);
  const Bytes part(8192, 0x5a);
  EXPECT_EQ(static_cast<ssize_t>(part.size()), ::write(pipe, part.data(), part.size()));
  bool copying = false;
  for (int i = 0; i < 6000 && !copying; ++i) {
    for (const std::string& name : namesIn(dir.path())) {
      if (name != "mydb.dat" && std::filesystem::file_size(dir.file(name)) >= part.size()) copying = true;
    }
    if (!copying) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(pipe);
  EXPECT_TRUE(copying);
  for (const std::string& name : namesIn(dir.path())) EXPECT_NE(0u, name.rfind("mydb.dat.damaged-", 0)) << name;

  removeFile(path);
  createVault(path, kKey, records);
  const std::string copy = KeepDamagedCopy(path);
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(readFileBytes(path), readFileBytes(copy));
  EXPECT_EQ((std::set<std::string>{"mydb.dat", copy.substr(dir.path().size() + 1)}), namesIn(dir.path()));
}

TEST_F(VaultRescueTest, ARescueKilledAtAnyStepLeavesTheDamagedVaultOrTheWholeNewOne) {
  const std::vector<Record> few = rescueRecords(40);
  createVault(path, kKey, few);
  const PageMap map = mapPages(path, kKey);
  const auto leaf = map.rowIdsOn.begin();
  damagePage(path, leaf->first);
  const Bytes damaged = readFileBytes(path);
  const std::vector<Record> expected = withoutRowIds(few, leaf->second);
  int killed = 0;
  bool replacedSeen = false;
  for (int n = 1; n < 10000; ++n) {
    SCOPED_TRACE("killed before file operation " + std::to_string(n));
    writeFileBytes(path, damaged);
    const bool died = runKilledAt(n, [&] {
      int rescued = 0;
      return OpenDatabase(path.c_str(), kKey) && RescueStoreVault(path, kMarker, &rescued) == kRescued;
    });
    if (readFileBytes(path) != damaged) {
      replacedSeen = true;
      EXPECT_TRUE(holdsRecords(path, kKey, expected));
    }
    if (!died) break;
    ++killed;
  }
  EXPECT_GT(killed, 20);
  EXPECT_TRUE(replacedSeen);
}

#endif

}  // namespace

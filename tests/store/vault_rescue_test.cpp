// A damaged vault: the copy kept of it, and the rescue of every record that
// can still be read into a new vault put in its place, with one byte changed
// in a leaf, an interior, an overflow page, or page 1.
#include "store/vault_rescue.h"

#include "store/engine_access.h"
#include "support/temp_dir.h"
#include "support/vault_pages.h"

#include <gtest/gtest.h>
#include <sqlite3recover.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#ifndef _WIN32
#include "support/dying_vfs.h"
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
  ASSERT_TRUE(RescueStoreVault(path, kMarker, &rescued));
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

TEST_F(VaultRescueTest, ACopyTakesANewNameEachTimeWithTheJournalBesideIt) {
  createVault(path, kKey, records);
  writeFileBytes(path + "-journal", Bytes(1536, 0x11));
  const std::string first = KeepDamagedCopy(path);
  const std::string second = KeepDamagedCopy(path);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  for (const std::string& copy : {first, second}) {
    EXPECT_EQ(0u, copy.rfind(path + ".damaged-", 0)) << copy;
    EXPECT_EQ(readFileBytes(path), readFileBytes(copy));
    EXPECT_EQ(readFileBytes(path + "-journal"), readFileBytes(copy + "-journal"));
  }
  // YYYYMMDD-HHMMSS, then -2 for the second copy within the same second.
  const std::string stamp = first.substr(path.size() + 9);
  EXPECT_EQ(15u, stamp.size()) << stamp;
  EXPECT_TRUE(second == first + "-2" || second.size() == first.size()) << second;
}

TEST_F(VaultRescueTest, ARescueThatCannotReadLeavesTheVaultAsItWas) {
  createVault(path, kKey, records);
  damagePage(path, mapPages(path, kKey).rowIdsOn.begin()->first);
  const Bytes damaged = readFileBytes(path);
  ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));
  std::filesystem::create_directory(UnfinishedVaultPath(path) + "-journal");  // the new vault cannot be built
  int rescued = -1;
  EXPECT_FALSE(RescueStoreVault(path, kMarker, &rescued));
  EXPECT_EQ(damaged, readFileBytes(path));
  EXPECT_FALSE(fileExists(UnfinishedVaultPath(path)));
}

#ifndef _WIN32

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
      return OpenDatabase(path.c_str(), kKey) && RescueStoreVault(path, kMarker, &rescued);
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

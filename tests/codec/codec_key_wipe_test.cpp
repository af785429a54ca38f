// Key blocks hold nothing of the key once they are let go: when a key is
// replaced (a second key, a re-key) and when the database closes, each block
// reads zero at the moment it is freed.
#include "codec/codec_testing.h"
#include "codec/page_codec.h"
#include "support/engine_allocator.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace {

// The blocks watched, and for each freed one whether it read zero then.
std::set<const void*> g_watched;
std::map<const void*, bool> g_freed;

void lookAtWatched(const void* block, int) {
  if (g_watched.erase(block) != 0) {  // its address may be handed out again afterwards
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    g_freed[block] = std::all_of(bytes, bytes + sizeof(CodecKey), [](unsigned char b) { return b == 0; });
  }
}

// Looks at every block the engine frees, for the lifetime of the suite.
class KeyWipeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { watchEngineFrees(lookAtWatched); }
  static void TearDownTestSuite() { restoreEngineAllocator(); }
  void SetUp() override {
    g_watched.clear();
    g_freed.clear();
  }

  void WatchKeys(sqlite3* db) {
    const void* readKey = nullptr;
    const void* writeKey = nullptr;
    codecInspectKeys(db, &readKey, &writeKey);
    ASSERT_NE(nullptr, readKey);
    g_watched.insert(readKey);
    g_watched.insert(writeKey);
  }

  TempDir dir;
  std::string path = dir.file("mydb.dat");
};

struct Release {
  const char* name;
  std::function<void(sqlite3*)> let_go;  // what releases the key that was attached
};

void PrintTo(const Release& release, std::ostream* out) { *out << release.name; }

class KeyReleaseTest : public KeyWipeTest, public ::testing::WithParamInterface<Release> {};

TEST_P(KeyReleaseTest, TheKeyBlockReadsZeroWhenFreed) {
  createVault(path, "old", sampleRecords(3));
  sqlite3* db = openWithKey(path, "old");
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "select count(*) from password", nullptr, nullptr, nullptr));
  WatchKeys(db);
  GetParam().let_go(db);
  sqlite3_close(db);
  ASSERT_EQ(1u, g_freed.size()) << "the key block was not freed";
  EXPECT_TRUE(g_freed.begin()->second);
}

INSTANTIATE_TEST_SUITE_P(
    Releases, KeyReleaseTest,
    ::testing::Values(Release{"close", [](sqlite3*) {}},
                      Release{"rekey", [](sqlite3* db) { ASSERT_EQ(SQLITE_OK, sqlite3_rekey(db, "new", 3)); }},
                      Release{"second_key", [](sqlite3* db) { ASSERT_EQ(SQLITE_OK, sqlite3_key(db, "other", 5)); }},
                      Release{"rekey_to_plain",
                              [](sqlite3* db) { ASSERT_EQ(SQLITE_OK, sqlite3_rekey(db, nullptr, 0)); }}),
    [](const ::testing::TestParamInfo<Release>& info) { return std::string(info.param.name); });

}  // namespace

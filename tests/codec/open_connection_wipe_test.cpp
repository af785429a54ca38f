// While a connection is open, what its statements let go of holds nothing
// of the texts they carried: with the program's configuration of the engine
// no block the engine still holds carries a password that was only bound
// to a statement (never stored), once the statement is finished.
#include "codec/codec_testing.h"
#include "codec/wiping_allocator.h"
#include "support/engine_allocator.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace {

const char kSecret[] = "bound-only-S3cret-7f2c-never-stored";

// The blocks the engine holds right now that carry the secret, or all of it
// but its first 8 bytes (where a block kept for reuse gets its link).
int liveBlocksWithSecret() { return liveEngineBlocksHolding(kSecret + 8); }

class OpenConnectionWipeTest : public ::testing::Test {
 protected:
  // The tracking sits beneath the program's configuration, as the C
  // library's allocator does in the program.
  static void SetUpTestSuite() {
    trackLiveEngineBlocks();
    ASSERT_EQ(SQLITE_OK, installWipingAllocator());
  }

  TempDir dir;
  std::string path = dir.file("mydb.dat");
};

TEST_F(OpenConnectionWipeTest, ABoundPasswordLeavesNoCopyInTheEngineOnceTheStatementIsDone) {
  createVault(path, "pw", sampleRecords(20));
  sqlite3* db = openWithKey(path, "pw");
  ASSERT_NE(nullptr, db);
  // As the store runs a statement: the text bound as a copy of its own.
  for (const char* sql :
       {"select count(*) from password where password=?1", "update password set username=username where password=?1"}) {
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr));
    sqlite3_bind_text(stmt, 1, kSecret, -1, SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
    }
    ASSERT_GT(liveBlocksWithSecret(), 0);  // the statement holds its copy
    sqlite3_finalize(stmt);
  }
  EXPECT_EQ(0, liveBlocksWithSecret());  // the connection is still open
  sqlite3_close(db);
}

// The wiped blocks kept for reuse go back to the allocator beneath when the
// engine stops, as does everything else the engine held.
TEST_F(OpenConnectionWipeTest, TheEngineStoppedHoldsNoBlockOfItsAllocator) {
  createVault(path, "pw", sampleRecords(20));
  sqlite3* db = openWithKey(path, "pw");
  ASSERT_NE(nullptr, db);
  std::vector<Record> read;
  EXPECT_TRUE(readRecords(db, &read));
  sqlite3_close(db);
  ASSERT_FALSE(liveEngineBlocks().empty());  // blocks kept for reuse
  ASSERT_EQ(SQLITE_OK, sqlite3_shutdown());
  EXPECT_TRUE(liveEngineBlocks().empty()) << liveEngineBlocks().size() << " blocks";
  ASSERT_EQ(SQLITE_OK, sqlite3_initialize());
}

}  // namespace

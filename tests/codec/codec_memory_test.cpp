// Running out of memory while a key is attached or changed: nothing is
// attached, and a re-key leaves file and keys as they were.
#include "codec/codec_testing.h"
#include "support/engine_allocator.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"

#include <gtest/gtest.h>

namespace {

int g_failAt = 0;  // 0: never fail
int g_allocations = 0;
bool g_failed = false;

void* failingMalloc(int n) {
  if (g_failAt > 0 && ++g_allocations >= g_failAt) {
    g_failed = true;
    return nullptr;
  }
  return engineOwnAllocator().xMalloc(n);
}

void* failingRealloc(void* p, int n) {
  if (g_failAt > 0 && ++g_allocations >= g_failAt) {
    g_failed = true;
    return nullptr;
  }
  return engineOwnAllocator().xRealloc(p, n);
}

void arm(int failAt) {
  g_failAt = failAt;
  g_allocations = 0;
  g_failed = false;
}

// Swaps the engine's allocator for one that fails on request, for the
// lifetime of the suite.
class OutOfMemoryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    replaceEngineAllocator([](sqlite3_mem_methods methods) {
      methods.xMalloc = failingMalloc;
      methods.xRealloc = failingRealloc;
      return methods;
    });
  }
  static void TearDownTestSuite() { restoreEngineAllocator(); }

  TempDir dir;
  std::string path = dir.file("mydb.dat");
  std::vector<Record> records = sampleRecords(20);
};

TEST_F(OutOfMemoryTest, KeyAttachesNothingWhenMemoryRunsOut) {
  createVault(path, "key", records);
  for (int failAt = 1;; ++failAt) {
    sqlite3* db = openWithKey(path, "");
    arm(failAt);
    const int rc = sqlite3_key(db, "key", 3);
    const bool failed = g_failed;
    arm(0);
    const void* readKey = nullptr;
    const void* writeKey = nullptr;
    codecInspectKeys(db, &readKey, &writeKey);
    sqlite3_close(db);
    if (!failed) {
      EXPECT_EQ(SQLITE_OK, rc);
      EXPECT_NE(nullptr, readKey);
      break;
    }
    EXPECT_EQ(SQLITE_NOMEM, rc) << "allocation " << failAt;
    EXPECT_EQ(nullptr, readKey);
    EXPECT_EQ(nullptr, writeKey);
  }
}

TEST_F(OutOfMemoryTest, RekeyLeavesFileAndKeysWhenMemoryRunsOut) {
  const std::string original = dir.file("original.dat");
  createVault(original, "old", records);
  int failures = 0;
  for (int failAt = 1;; ++failAt) {
    SCOPED_TRACE("allocation " + std::to_string(failAt));
    copyFile(original, path);
    sqlite3* db = openWithKey(path, "old");
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "select count(*) from password", nullptr, nullptr, nullptr));
    const void* readBefore = nullptr;
    const void* writeBefore = nullptr;
    codecInspectKeys(db, &readBefore, &writeBefore);
    arm(failAt);
    const int rc = sqlite3_rekey(db, "new", 3);
    const bool failed = g_failed;
    arm(0);
    if (rc == SQLITE_OK) {
      sqlite3_close(db);
      EXPECT_TRUE(holdsRecords(path, "new", records));
      if (!failed) break;
      continue;
    }
    ++failures;
    const void* readAfter = nullptr;
    const void* writeAfter = nullptr;
    codecInspectKeys(db, &readAfter, &writeAfter);
    EXPECT_EQ(readBefore, readAfter);
    EXPECT_EQ(writeBefore, writeAfter);
    sqlite3_close(db);
    EXPECT_TRUE(holdsRecords(path, "old", records));
    if (HasFailure()) break;
  }
  EXPECT_GT(failures, 0);
}

}  // namespace

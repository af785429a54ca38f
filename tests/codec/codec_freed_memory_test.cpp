// What the engine frees holds nothing of the records it read: with the
// wiping allocator in place, no block handed back carries a stored password
// in the clear.
#include "codec/codec_testing.h"
#include "codec/wiping_allocator.h"
#include "support/engine_allocator.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

const char kSecret[] = "Tr0ub4dor&3-only-here";

int g_freedWithSecret = 0;

void lookForSecret(const void* block, int size) {
  const char* bytes = static_cast<const char*>(block);
  if (std::search(bytes, bytes + size, kSecret, kSecret + std::strlen(kSecret)) != bytes + size) ++g_freedWithSecret;
}

// The engine's allocator, underneath whatever goes on top of it, reports the
// blocks freed with the secret in them.
class FreedMemoryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { watchEngineFrees(lookForSecret); }
  static void TearDownTestSuite() { restoreEngineAllocator(); }

  // Reads every record, changes the key and closes: the engine frees its
  // cache of decrypted pages and the rows it handed out. The number of
  // freed blocks that held the secret.
  int FreedWithSecret() {
    g_freedWithSecret = 0;
    sqlite3* db = openWithKey(path, "pw");
    std::vector<Record> read;
    EXPECT_TRUE(readRecords(db, &read));
    EXPECT_EQ(records, read);
    EXPECT_EQ(SQLITE_OK, sqlite3_rekey(db, "pw", 2));
    sqlite3_close(db);
    return g_freedWithSecret;
  }

  TempDir dir;
  std::string path = dir.file("mydb.dat");
  std::vector<Record> records = [] {
    std::vector<Record> sample = sampleRecords(30);
    sample[7].password = kSecret;
    return sample;
  }();
};

TEST_F(FreedMemoryTest, NoFreedBlockHoldsAStoredPasswordOnceTheAllocatorWipes) {
  createVault(path, "pw", records);
  // Without it the engine hands back decrypted pages as they are.
  ASSERT_GT(FreedWithSecret(), 0);

  ASSERT_EQ(SQLITE_OK, installWipingAllocator());
  EXPECT_EQ(SQLITE_OK, installWipingAllocator());  // a second call changes nothing
  EXPECT_EQ(0, FreedWithSecret());
  EXPECT_TRUE(holdsRecords(path, "pw", records));
}

}  // namespace

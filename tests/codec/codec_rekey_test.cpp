// Re-keying: every page rewritten under the new key in one transaction, and
// a re-key that fails anywhere leaves file and keys as they were.
#include "codec/codec_testing.h"
#include "support/fault_vfs.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"

#include <gtest/gtest.h>

namespace {

const std::string kOld = "old password";
const std::string kNew = "新密码 new";

int rekey(sqlite3* db, const std::string& key) {
  return sqlite3_rekey(db, key.empty() ? nullptr : key.data(), static_cast<int>(key.size()));
}

struct Keys {
  const void* read;
  const void* write;
  bool operator==(const Keys& o) const { return read == o.read && write == o.write; }
};

Keys keysOf(sqlite3* db) {
  Keys k{};
  codecInspectKeys(db, &k.read, &k.write);
  return k;
}

class RekeyTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir.file("mydb.dat");
  std::vector<Record> records = sampleRecords(60);
};

TEST_F(RekeyTest, CommittedRekeyLeavesTheFileWhollyUnderTheNewKey) {
  createVault(path, kOld, records);
  sqlite3* db = openWithKey(path, kOld);
  ASSERT_EQ(SQLITE_OK, rekey(db, kNew));
  const Keys keys = keysOf(db);
  EXPECT_NE(nullptr, keys.read);
  EXPECT_EQ(keys.read, keys.write);
  sqlite3_close(db);
  EXPECT_FALSE(fileExists(path + "-journal"));
  EXPECT_TRUE(holdsRecords(path, kNew, records));
  EXPECT_FALSE(holdsRecords(path, kOld, records));
  EXPECT_FALSE(startsAsDatabase(readFileBytes(path), kOld));
}

TEST_F(RekeyTest, TwoChangesInOneSessionWithWritesBetween) {
  createVault(path, kOld, records);
  sqlite3* db = openWithKey(path, kOld);
  ASSERT_EQ(SQLITE_OK, rekey(db, kNew));
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "insert into password values('a','b','c')", nullptr, nullptr, nullptr));
  ASSERT_EQ(SQLITE_OK, rekey(db, "third"));
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "insert into password values('d','e','f')", nullptr, nullptr, nullptr));
  sqlite3_close(db);
  records.push_back({"a", "b", "c"});
  records.push_back({"d", "e", "f"});
  EXPECT_TRUE(holdsRecords(path, "third", records));
  EXPECT_FALSE(holdsRecords(path, kNew, records));
}

TEST_F(RekeyTest, ThousandsOfRecordsWithTheSmallestCacheSpillMidTransaction) {
  records = sampleRecords(4000);
  createVault(path, kOld, records);
  sqlite3* db = openWithKey(path, kOld);
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "PRAGMA cache_size=1", nullptr, nullptr, nullptr));
  ASSERT_EQ(SQLITE_OK, rekey(db, kNew));
  int spills = 0, highWater = 0;
  sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_SPILL, &spills, &highWater, 0);
  EXPECT_GT(spills, 0);
  sqlite3_close(db);
  EXPECT_TRUE(holdsRecords(path, kNew, records));
}

TEST_F(RekeyTest, ReadOnlyFileReportsAnErrorAndChangesNothing) {
  createVault(path, kOld, records);
  const Bytes before = readFileBytes(path);
  sqlite3* db = openWithKey(path, kOld, nullptr, SQLITE_OPEN_READONLY);
  const Keys keys = keysOf(db);
  EXPECT_EQ(SQLITE_READONLY, rekey(db, kNew));
  EXPECT_EQ(keys, keysOf(db));
  std::vector<Record> read;
  EXPECT_TRUE(readRecords(db, &read));
  EXPECT_EQ(records, read);
  sqlite3_close(db);
  EXPECT_EQ(before, readFileBytes(path));
}

TEST_F(RekeyTest, EncryptedToPlainAndBack) {
  createVault(path, kOld, records);
  for (int count : {0, -1}) {  // null bytes, or no bytes
    sqlite3* db = openWithKey(path, kOld);
    ASSERT_EQ(SQLITE_OK, sqlite3_rekey(db, count == 0 ? nullptr : kOld.data(), count == 0 ? 7 : 0));
    EXPECT_EQ(Keys{}, keysOf(db));
    sqlite3_close(db);
    EXPECT_TRUE(startsAsDatabase(readFileBytes(path), ""));
    EXPECT_TRUE(holdsRecords(path, "", records));

    db = openWithKey(path, "");
    ASSERT_EQ(SQLITE_OK, rekey(db, kOld));
    sqlite3_close(db);
    EXPECT_FALSE(startsAsDatabase(readFileBytes(path), ""));
    EXPECT_TRUE(holdsRecords(path, kOld, records));
  }
}

TEST_F(RekeyTest, PlainToNoKeyTouchesNothing) {
  createVault(path, "", records);
  const Bytes before = readFileBytes(path);
  sqlite3* db = openWithKey(path, "");
  EXPECT_EQ(SQLITE_OK, rekey(db, ""));
  EXPECT_EQ(Keys{}, keysOf(db));
  sqlite3_close(db);
  EXPECT_EQ(before, readFileBytes(path));
}

TEST_F(RekeyTest, PlainFileWithAnotherPageSizeCannotTakeAKey) {
  sqlite3* db = openWithKey(path, "");
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "PRAGMA page_size=4096; create table t(x)", nullptr, nullptr, nullptr));
  const Bytes before = readFileBytes(path);
  EXPECT_EQ(SQLITE_MISMATCH, rekey(db, kNew));
  EXPECT_EQ(Keys{}, keysOf(db));
  sqlite3_close(db);
  EXPECT_EQ(before, readFileBytes(path));
}

// Each failure mode at each of the re-key's file operations in turn, until
// one re-key runs through without meeting its fault.
struct FaultCase {
  const char* name;
  FaultMode mode;
  std::string from, to;
};

// Names the case in test output (and reads no padding bytes doing so).
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class RekeyFaultTest : public RekeyTest, public ::testing::WithParamInterface<FaultCase> {
 protected:
  void SetUp() override { installFaultVfs(); }
};

TEST_P(RekeyFaultTest, FailureAtAnyOperationLeavesFileAndKeysAsTheyWere) {
  const FaultCase& c = GetParam();
  records = sampleRecords(30);
  const std::string original = dir.file("original.dat");
  createVault(original, c.from, records);
  const Record extra{"after", "the", "failure"};
  int failures = 0;
  for (int failAt = 1;; ++failAt) {
    SCOPED_TRACE("operation " + std::to_string(failAt));
    removeFile(path + "-journal");
    copyFile(original, path);
    sqlite3* db = openWithKey(path, c.from, kFaultyCodecVfs);
    ASSERT_NE(nullptr, db);
    const Keys before = keysOf(db);
    armFault(c.mode, failAt);
    const int rc = rekey(db, c.to);
    const bool fired = faultFired();
    disarmFault();
    if (!fired) {
      ASSERT_EQ(SQLITE_OK, rc);
      sqlite3_close(db);
      EXPECT_TRUE(holdsRecords(path, c.to, records));
      break;
    }
    if (rc == SQLITE_OK) {  // the fault did not stop the re-key
      sqlite3_close(db);
      EXPECT_TRUE(holdsRecords(path, c.to, records));
      continue;
    }
    ++failures;
    const int primary = rc & 0xff;
    EXPECT_TRUE(primary == SQLITE_IOERR || primary == SQLITE_FULL) << "rc " << rc;
    EXPECT_EQ(before, keysOf(db));
    // The connection goes on under the old key.
    std::vector<Record> expected = records;
    char* err = nullptr;
    EXPECT_EQ(SQLITE_OK,
              sqlite3_exec(db, "insert into password values('after','the','failure')", nullptr, nullptr, &err))
        << (err ? err : "");
    sqlite3_free(err);
    expected.push_back(extra);
    sqlite3_close(db);
    EXPECT_TRUE(holdsRecords(path, c.from, expected));
    if (c.from != c.to) {
      EXPECT_FALSE(holdsRecords(path, c.to, expected));
    }
    if (HasFailure()) break;
  }
  EXPECT_GT(failures, 3);
}

INSTANTIATE_TEST_SUITE_P(Modes, RekeyFaultTest,
                         ::testing::Values(FaultCase{"Transient", FaultMode::kTransient, kOld, kNew},
                                           FaultCase{"Persistent", FaultMode::kPersistent, kOld, kNew},
                                           FaultCase{"DiskFull", FaultMode::kDiskFull, kOld, kNew},
                                           FaultCase{"PersistentToPlain", FaultMode::kPersistent, kOld, ""},
                                           FaultCase{"PersistentFromPlain", FaultMode::kPersistent, "", kNew}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// A hot journal left by a crash is rolled back on the next open under any
// key, and afterwards the file opens under its own key with every record.
#include "codec/codec.h"
#include "support/fault_vfs.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

const std::string kKey = "vault key";

class HotJournalTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir.file("mydb.dat");
  std::vector<Record> records = sampleRecords(50);

  // Leaves path and its journal as a crash in the middle of a large
  // transaction would; returns the two files' bytes.
  void expectCrashState(Bytes* db, Bytes* journal) {
    ASSERT_TRUE(fileExists(path + "-journal"));
    *db = readFileBytes(path);
    *journal = readFileBytes(path + "-journal");
    ASSERT_GT(journal->size(), 512u);
  }

  // Puts the crash state back for each key in turn, lets a first statement
  // roll it back, and checks the file afterwards under its own key.
  void expectRollbackUnderAnyKey(const Bytes& db, const Bytes& journal, const Bytes& original) {
    EXPECT_NE(original, db) << "the crash should have left pages written mid-transaction";
    for (const std::string& key : {kKey, std::string("a new key"), std::string()}) {
      SCOPED_TRACE("opened with key '" + key + "'");
      writeFileBytes(path, db);
      writeFileBytes(path + "-journal", journal);
      sqlite3* conn = openWithKey(path, key);
      const int rc = sqlite3_exec(conn, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
      EXPECT_EQ(key == kKey ? SQLITE_OK : SQLITE_NOTADB, rc);
      sqlite3_close(conn);
      EXPECT_FALSE(fileExists(path + "-journal"));
      EXPECT_EQ(original, readFileBytes(path));
      EXPECT_TRUE(holdsRecords(path, kKey, records));
    }
  }
};

const char* kBigChange =
    "BEGIN;"
    "UPDATE password SET password = password || 'changed';"
    "INSERT INTO password SELECT passwordname || ' copy', username, password FROM password;"
    "DELETE FROM password WHERE ROWID % 3 = 0;";

TEST_F(HotJournalTest, FailedWriteLeavesAJournalThatAnyKeyRollsBack) {
  installFaultVfs();
  createVault(path, kKey, records);
  const Bytes original = readFileBytes(path);
  sqlite3* db = openWithKey(path, kKey, kFaultyCodecVfs);
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "PRAGMA cache_size=1", nullptr, nullptr, nullptr));
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, kBigChange, nullptr, nullptr, nullptr));
  // From here the disk fails: the commit cannot finish, nor can the
  // rollback that closing attempts.
  armFault(FaultMode::kPersistent, 1);
  EXPECT_NE(SQLITE_OK, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
  sqlite3_close(db);
  disarmFault();
  Bytes crashedDb, crashedJournal;
  expectCrashState(&crashedDb, &crashedJournal);
  expectRollbackUnderAnyKey(crashedDb, crashedJournal, original);
}

#ifndef _WIN32
TEST_F(HotJournalTest, KilledProcessLeavesAJournalThatAnyKeyRollsBack) {
  createVault(path, kKey, records);
  const Bytes original = readFileBytes(path);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_key(db, kKey.data(), static_cast<int>(kKey.size()));
    sqlite3_exec(db, "PRAGMA cache_size=1", nullptr, nullptr, nullptr);
    sqlite3_exec(db, kBigChange, nullptr, nullptr, nullptr);
    kill(getpid(), SIGKILL);  // dies inside the transaction
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFSIGNALED(status));
  Bytes crashedDb, crashedJournal;
  expectCrashState(&crashedDb, &crashedJournal);
  expectRollbackUnderAnyKey(crashedDb, crashedJournal, original);
}
#endif

TEST_F(HotJournalTest, RollbackInsideAProcessRestoresPagesAlreadyWritten) {
  createVault(path, kKey, records);
  const Bytes original = readFileBytes(path);
  sqlite3* db = openWithKey(path, kKey);
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "PRAGMA cache_size=1", nullptr, nullptr, nullptr));
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, kBigChange, nullptr, nullptr, nullptr));
  EXPECT_NE(original, readFileBytes(path));
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr));
  std::vector<Record> read;
  EXPECT_TRUE(readRecords(db, &read));
  EXPECT_EQ(records, read);
  sqlite3_close(db);
  EXPECT_EQ(original, readFileBytes(path));
}

}  // namespace

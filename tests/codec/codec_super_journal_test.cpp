// A commit over attached databases on a keyed main database: the journal
// then ends with the name of a super-journal, which the codec recognises by
// its place and keeps in the clear, however long the name; and a commit
// that fails anywhere leaves both databases committed or neither.
#include "codec/codec.h"
#include "support/fault_vfs.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

const std::string kKey = "super journal key";

// A main database path this long gives a super-journal name (the path and
// 12 characters) longer than a 512-byte sector, while its journal's name
// still fits the platform's 512 bytes. Windows paths beyond MAX_PATH need a
// form the engine does not use.
#ifdef _WIN32
constexpr std::size_t kLongPath = 200;
#else
constexpr std::size_t kLongPath = 503;
#endif
// The engine's recovery reads a super-journal name only up to the
// platform's longest path (512 bytes on Unix) and takes a longer one for
// none; the failure tests stay below that.
constexpr std::size_t kRecoverablePath = 300;

int countRows(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  int n = -1;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    n = sqlite3_column_int(stmt, 0);
  }
  sqlite3_finalize(stmt);
  return n;
}

class SuperJournalTest : public ::testing::Test {
 protected:
  explicit SuperJournalTest(std::size_t pathLength = kLongPath) : pathLength(pathLength) {}

  std::size_t pathLength;
  TempDir dir;
  std::string folder;
  std::string path;
  std::string auxPath = dir.file("other.db");  // not "aux": a device name on Windows
  std::vector<Record> records = sampleRecords(30);

  void SetUp() override {
    const std::string name = "/mydb.dat";
    folder = dir.path();
    while (folder.size() + name.size() < pathLength) {
      folder += "/" + std::string(std::min<std::size_t>(100, pathLength - folder.size() - name.size() - 1), 'd');
    }
    std::filesystem::create_directories(folder);
    path = folder + name;
    ASSERT_EQ(pathLength, path.size());
    createVault(path, kKey, records);
    sqlite3* aux = openWithKey(auxPath, "");
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(aux, "create table t(x TEXT)", nullptr, nullptr, nullptr));
    sqlite3_close(aux);
  }

  std::string attachSql() const { return "ATTACH '" + auxPath + "' AS aux"; }

  // Both new rows, or neither; both files sound. Returns how many.
  int committedRows() {
    sqlite3* db = openWithKey(path, kKey);
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, attachSql().c_str(), nullptr, nullptr, nullptr));
    const int inMain = countRows(db, "select count(*) from password where passwordname='site new'");
    const int inAux = countRows(db, "select count(*) from aux.t");
    EXPECT_EQ(inMain, inAux);
    EXPECT_EQ("ok", integrityCheck(db));
    sqlite3_close(db);
    return inMain;
  }
};

const char* const kChange =
    "BEGIN;"
    "INSERT INTO password VALUES('site new','user new','pw-new');"
    "UPDATE password SET username = username || ' changed';"
    "INSERT INTO aux.t VALUES('aux row');";

TEST_F(SuperJournalTest, CommitWithALongSuperJournalNameSucceeds) {
  sqlite3* db = openWithKey(path, kKey);
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, attachSql().c_str(), nullptr, nullptr, nullptr));
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, kChange, nullptr, nullptr, nullptr));
  EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr)) << sqlite3_errmsg(db);
  sqlite3_close(db);
  EXPECT_EQ(1, committedRows());
  for (const char* text : {"site 1", "pw-", "passwordname"}) {
    EXPECT_EQ(std::vector<std::string>(), filesContaining(folder, text)) << text;
  }
}

class FailingSuperJournalTest : public SuperJournalTest {
 protected:
  FailingSuperJournalTest() : SuperJournalTest(kRecoverablePath) {}
};

TEST_F(FailingSuperJournalTest, ACommitThatFailsAnywhereLeavesBothDatabasesOrNeither) {
  installFaultVfs();
  const Bytes mainBefore = readFileBytes(path);
  const Bytes auxBefore = readFileBytes(auxPath);
  int committed = 0, failed = 0;
  for (int failAt = 1;; ++failAt) {
    SCOPED_TRACE("operation " + std::to_string(failAt) + " fails");
    writeFileBytes(path, mainBefore);
    writeFileBytes(auxPath, auxBefore);
    removeFile(path + "-journal");
    removeFile(auxPath + "-journal");
    sqlite3* db = openWithKey(path, kKey, kFaultyCodecVfs);
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, attachSql().c_str(), nullptr, nullptr, nullptr));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, kChange, nullptr, nullptr, nullptr));
    armFault(FaultMode::kTransient, failAt);
    const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    disarmFault();
    if (!faultFired()) {
      EXPECT_EQ(SQLITE_OK, rc) << sqlite3_errmsg(db);
    }
    if (rc != SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const int rows = committedRows();
    if (rc == SQLITE_OK) {
      EXPECT_EQ(1, rows);
    }
    (rows == 1 ? committed : failed)++;
    if (!faultFired()) break;
    ASSERT_LT(failAt, 500);
  }
  EXPECT_GT(failed, 0);
  EXPECT_GT(committed, 0);
}

}  // namespace

// The store's engine access: statements with bound texts, rows with their
// full lengths, and the messages on standard error.
#include "store/engine_access.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

void collect(void* context, int count, const char* const* values, const int* lengths) {
  std::vector<std::string> row;
  for (int i = 0; i < count; ++i) row.emplace_back(values[i], static_cast<std::size_t>(lengths[i]));
  static_cast<Rows*>(context)->push_back(row);
}

class EngineAccessTest : public ::testing::Test {
 protected:
  void TearDown() override { CloseDatabase(); }
  TempDir dir;
};

TEST_F(EngineAccessTest, TextsTravelAsParametersWhole) {
  ASSERT_TRUE(OpenDatabase(dir.file("mydb.dat").c_str(), "key"));
  ASSERT_TRUE(ExecStatement("create table t(a TEXT, b TEXT)"));
  const std::string tricky = "it's 100% '); drop table t; --";
  const std::string huge(300000, 'z');
  ASSERT_TRUE(ExecStatement("insert into t values(?1, ?2)", {tricky, huge}));
  EXPECT_EQ(1, LastInsertRowId());
  ASSERT_TRUE(ExecStatement("insert into t values(NULL, ?1)", {std::string("with\0nul", 8)}));
  Rows rows;
  ASSERT_TRUE(QueryStatement("select ROWID, a, b from t where a = ?1 or a is null", {tricky}, collect, &rows));
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ((std::vector<std::string>{"1", tricky, huge}), rows[0]);
  EXPECT_EQ((std::vector<std::string>{"2", "NULL", std::string("with\0nul", 8)}), rows[1]);
}

TEST_F(EngineAccessTest, FailuresAreReportedOnStandardError) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(OpenDatabase(dir.file("no such folder/mydb.dat").c_str(), "key"));
  EXPECT_EQ(0u, testing::internal::GetCapturedStderr().find("Can't open database: "));

  ASSERT_TRUE(OpenDatabase(dir.file("mydb.dat").c_str(), "key"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ExecStatement("select * from missing"));
  EXPECT_EQ("SQL error: no such table: missing\n", testing::internal::GetCapturedStderr());

  Rows rows;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(QueryStatement("select * from missing", {}, collect, &rows));
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_TRUE(rows.empty());
}

// Another program holding the file: a read waits for it before it fails as
// busy, and says so.
TEST_F(EngineAccessTest, AReadWaitsForALockedFileThenFailsAsBusy) {
  const std::string path = dir.file("mydb.dat");
  ASSERT_TRUE(OpenDatabase(path.c_str(), "key"));
  ASSERT_TRUE(ExecStatement("create table t(a TEXT)"));
  sqlite3* other = openWithKey(path, "key");
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr));
  Rows rows;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(QueryStatement("select a from t", {}, collect, &rows));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(SQLITE_BUSY, LastResultCode());
  EXPECT_GE(waited, std::chrono::milliseconds(kBusyTimeoutMs - 100));
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  EXPECT_TRUE(QueryStatement("select a from t", {}, collect, &rows));
  EXPECT_EQ(SQLITE_OK, LastResultCode());
  sqlite3_close(other);
}

// A connection keyed like the store's reads its file; one that is not, cannot.
TEST_F(EngineAccessTest, AnotherConnectionCanBeKeyedLikeTheStores) {
  const std::string path = dir.file("mydb.dat");
  createVault(path, "竹影", sampleRecords(3));
  ASSERT_TRUE(OpenDatabase(path.c_str(), "竹影"));
  sqlite3* keyed = OpenKeyedLikeStore(path.c_str(), SQLITE_OPEN_READONLY);
  ASSERT_NE(nullptr, keyed);
  std::vector<Record> records;
  EXPECT_TRUE(readRecords(keyed, &records));
  EXPECT_EQ(sampleRecords(3), records);
  sqlite3_close(keyed);
  sqlite3* plain = openWithKey(path, "");
  EXPECT_FALSE(readRecords(plain, &records));
  sqlite3_close(plain);
}

// The file put in place around a reopen: one that reads under the key goes
// on as the store's; one that does not (here a vault under another key)
// leaves the store closed, refusing every statement and writing nothing,
// and says that the file was replaced all the same. A replace that fails
// and leaves no file that opens (a folder in its place) says so too.
struct ReopenCase {
  const char* name;
  const char* keyPutInPlace;  // null: the replace fails, leaving a folder under the vault's name
  ReopenResult result;
};

void PrintTo(const ReopenCase& c, std::ostream* out) { *out << c.name; }

class ReopenTest : public EngineAccessTest, public ::testing::WithParamInterface<ReopenCase> {};

struct Replacement {
  std::string from, to;
  bool fails;
};

bool Replace(void* context) {
  const auto* names = static_cast<Replacement*>(context);
  if (names->fails) {
    std::filesystem::rename(names->to, names->from);
    std::filesystem::create_directory(names->to);
    return false;
  }
  return std::remove(names->to.c_str()) == 0 && std::rename(names->from.c_str(), names->to.c_str()) == 0;
}

TEST_P(ReopenTest, GoesOnOnlyWithAFileThatReadsUnderTheKey) {
  const ReopenCase& c = GetParam();
  const std::string path = dir.file("mydb.dat");
  const std::string other = dir.file("other.dat");
  createVault(path, "竹影", sampleRecords(2));
  if (c.keyPutInPlace) createVault(other, c.keyPutInPlace, sampleRecords(5));
  ASSERT_TRUE(OpenDatabase(path.c_str(), "竹影"));
  Replacement names{other, path, c.keyPutInPlace == nullptr};
  const ReopenResult result = ReopenAround(path.c_str(), Replace, &names);
  EXPECT_EQ(c.result, result);
  Rows rows;
  if (result == kReopened) {
    EXPECT_TRUE(QueryStatement("select count(*) from password", {}, collect, &rows));
    EXPECT_EQ((Rows{{"5"}}), rows);
    EXPECT_FALSE(WritesStopped());
  } else {
    const Bytes putInPlace = c.keyPutInPlace ? readFileBytes(path) : Bytes();
    EXPECT_TRUE(WritesStopped());
    EXPECT_FALSE(QueryStatement("select count(*) from password", {}, collect, &rows));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ExecStatement("insert into password values('a','b','c')"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(0, LastInsertRowId());
    if (c.keyPutInPlace) {
      EXPECT_EQ(putInPlace, readFileBytes(path));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ReopenTest,
                         ::testing::Values(ReopenCase{"UnderTheKey", "竹影", kReopened},
                                           ReopenCase{"UnderAnotherKey", "another key", kReplacedNotReopened},
                                           ReopenCase{"NothingThatOpens", nullptr, kNotReplacedNotReopened}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- one thread at a time ---------------------------------------------------------------

constexpr const char* kNotHeld = "used on a thread that does not hold it";

// Runs use on a thread of its own, to its end.
void OnAnotherThread(const std::function<void()>& use) { std::thread(use).join(); }

// Every way into the store's connection, each tried on a thread that does
// not hold it.
struct ConnectionUse {
  const char* name;
  std::function<void()> use;
};

void PrintTo(const ConnectionUse& c, std::ostream* out) { *out << c.name; }

class ConnectionUseTest : public EngineAccessTest, public ::testing::WithParamInterface<ConnectionUse> {
 protected:
  void SetUp() override {
    path = dir.file("mydb.dat");
    createVault(path, "竹影", sampleRecords(3));
    ASSERT_TRUE(OpenDatabase(path.c_str(), "竹影"));
  }
  std::string path;
};

TEST_P(ConnectionUseTest, ASecondThreadCannotUseTheStoresConnectionUnnoticed) {
  EXPECT_DEATH(OnAnotherThread(GetParam().use), kNotHeld);
  // The thread that opened it goes on with it.
  Rows rows;
  EXPECT_TRUE(QueryStatement("select count(*) from password", {}, collect, &rows));
  EXPECT_EQ((Rows{{"3"}}), rows);
}

Rows g_rows;

INSTANTIATE_TEST_SUITE_P(
    Entries, ConnectionUseTest,
    ::testing::Values(
        ConnectionUse{"Query", [] { QueryStatement("select count(*) from password", {}, collect, &g_rows); }},
        ConnectionUse{"Exec", [] { ExecStatement("delete from password"); }},
        ConnectionUse{"LastResultCode", [] { LastResultCode(); }}, ConnectionUse{"StorePath", [] { StorePath(); }},
        ConnectionUse{"LastInsertRowId", [] { LastInsertRowId(); }},
        ConnectionUse{"Rekey", [] { RekeyDatabase("other"); }}, ConnectionUse{"StopWrites", [] { StopWrites(); }},
        ConnectionUse{"WritesStopped", [] { WritesStopped(); }},
        ConnectionUse{"KeyedLikeTheStore",
                      [] { sqlite3_close(OpenKeyedLikeStore(StorePath().c_str(), SQLITE_OPEN_READONLY)); }},
        ConnectionUse{"Reopen",
                      [] {
                        ReopenAround(
                            "x", [](void*) { return false; }, nullptr);
                      }},
        ConnectionUse{"Close", [] { CloseDatabase(); }}, ConnectionUse{"Open", [] { OpenDatabase("x", "key"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A read on a thread of its own borrows the connection: the borrower uses
// it, the lender cannot meanwhile, and the lender holds it again once the
// loan ends.
TEST_F(EngineAccessTest, ALentConnectionServesTheBorrowerOnly) {
  const std::string path = dir.file("mydb.dat");
  createVault(path, "竹影", sampleRecords(3));
  ASSERT_TRUE(OpenDatabase(path.c_str(), "竹影"));
  Rows rows;
  {
    ConnectionLoan loan;
    // Before the borrower takes it, while it holds it, and after it gave it back.
    EXPECT_DEATH(LastResultCode(), kNotHeld);
    std::thread borrower([&] {
      loan.Take();
      EXPECT_TRUE(QueryStatement("select count(*) from password", {}, collect, &rows));
      loan.GiveBack();
    });
    borrower.join();
    EXPECT_DEATH(QueryStatement("select count(*) from password", {}, collect, &rows), kNotHeld);
    EXPECT_DEATH(OnAnotherThread([&] {
                   loan.Take();
                   OnAnotherThread([&] { ExecStatement("delete from password"); });
                 }),
                 kNotHeld);
  }
  EXPECT_EQ((Rows{{"3"}}), rows);
  EXPECT_TRUE(QueryStatement("select count(*) from password", {}, collect, &rows));
  EXPECT_EQ((Rows{{"3"}, {"3"}}), rows);
}

// A closed connection is no thread's: another thread may open it and then
// holds it.
TEST_F(EngineAccessTest, AClosedConnectionGoesToTheThreadThatOpensItNext) {
  const std::string path = dir.file("mydb.dat");
  createVault(path, "竹影", sampleRecords(2));
  ASSERT_TRUE(OpenDatabase(path.c_str(), "竹影"));
  CloseDatabase();
  Rows rows;
  OnAnotherThread([&] {
    ASSERT_TRUE(OpenDatabase(path.c_str(), "竹影"));
    EXPECT_TRUE(QueryStatement("select count(*) from password", {}, collect, &rows));
    CloseDatabase();
  });
  EXPECT_EQ((Rows{{"2"}}), rows);
  ASSERT_TRUE(OpenDatabase(path.c_str(), "竹影"));
  EXPECT_DEATH(OnAnotherThread([] { LastResultCode(); }), kNotHeld);
}

}  // namespace

// A keyed database keeps 1024-byte pages: every way SQL has of asking for
// another size fails without changing anything, and afterwards the file is
// sound, still takes writes and re-keys, and no file shows a record.
#include "codec/codec.h"
#include "codec/page_codec.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kKey = "page size key";
const std::string kNewKey = "page size key, changed";

struct Step {
  const char* sql;
  bool succeeds;
  const char* message;  // part of the error message expected when it fails; null: any
};

struct PageSizeCase {
  const char* name;
  bool freshFile;  // the steps run before the file has any page
  std::vector<Step> steps;
};

void PrintTo(const PageSizeCase& c, std::ostream* out) { *out << c.name; }

const char* const kRefusal = "1024-byte pages";

class PageSizeTest : public ::testing::TestWithParam<PageSizeCase> {
 protected:
  TempDir dir;
  std::string path = dir.file("mydb.dat");
  std::vector<Record> records = sampleRecords(40);

  // No file in the folder shows record text or the schema.
  void expectNothingInTheClear(const char* when) {
    SCOPED_TRACE(when);
    for (const char* text : {"site 1", "pw-", "passwordname", "test marker"}) {
      EXPECT_EQ(std::vector<std::string>(), filesContaining(dir.path(), text)) << text;
    }
  }

  int pageSizeOf(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    int size = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      size = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return size;
  }
};

TEST_P(PageSizeTest, OtherSizesAreRefusedAndTheFileStaysSoundAndWritable) {
  const PageSizeCase& c = GetParam();
  if (!c.freshFile) createVault(path, kKey, records);
  const Bytes before = readFileBytes(path);
  sqlite3* db = openWithKey(path, kKey);
  ASSERT_NE(nullptr, db);
  for (const Step& step : c.steps) {
    SCOPED_TRACE(step.sql);
    const int rc = sqlite3_exec(db, step.sql, nullptr, nullptr, nullptr);
    if (step.succeeds) {
      EXPECT_EQ(SQLITE_OK, rc) << sqlite3_errmsg(db);
    } else {
      EXPECT_NE(SQLITE_OK, rc);
      if (step.message != nullptr) {
        EXPECT_NE(nullptr, std::strstr(sqlite3_errmsg(db), step.message)) << sqlite3_errmsg(db);
      }
      // A refused step leaves the file as it was (a journal may remain
      // until the next statement rolls it back).
      EXPECT_EQ(before, readFileBytes(path));
    }
  }
  EXPECT_EQ(kCodecPageSize, pageSizeOf(db));
  if (c.freshFile) fillVault(db, records);
  expectNothingInTheClear("after the steps");

  // A change too large for the cache: its journal, looked at before the
  // commit, holds every image encrypted.
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db,
                                    "PRAGMA cache_size=1; BEGIN;"
                                    "UPDATE password SET password = password || 'changed';"
                                    "INSERT INTO password VALUES('site 1 added','u','pw-added');",
                                    nullptr, nullptr, nullptr));
  EXPECT_TRUE(fileExists(path + "-journal"));
  expectNothingInTheClear("in the middle of a transaction");
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr)) << sqlite3_errmsg(db);
  for (Record& r : records) r.password += "changed";
  records.push_back({"site 1 added", "u", "pw-added"});

  EXPECT_EQ(SQLITE_OK, sqlite3_rekey(db, kNewKey.data(), static_cast<int>(kNewKey.size())));
  EXPECT_EQ("ok", integrityCheck(db));
  sqlite3_close(db);

  const Bytes file = readFileBytes(path);
  EXPECT_EQ(0u, file.size() % kCodecPageSize);
  const Bytes page1 = plainPage(file, 1, kNewKey);
  ASSERT_FALSE(page1.empty());
  EXPECT_EQ(kCodecPageSize, page1[16] << 8 | page1[17]);
  EXPECT_TRUE(holdsRecords(path, kNewKey, records));
  expectNothingInTheClear("at the end");
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PageSizeTest,
    ::testing::Values(
        PageSizeCase{
            "SmallerThenVacuum", false, {{"PRAGMA page_size=512", false, kRefusal}, {"VACUUM", true, nullptr}}},
        PageSizeCase{
            "LargerThenVacuum", false, {{"PRAGMA page_size=4096", false, kRefusal}, {"VACUUM", true, nullptr}}},
        PageSizeCase{
            "LargestNamedAsMain", false, {{"PRAGMA main.page_size=65536", false, kRefusal}, {"VACUUM", true, nullptr}}},
        PageSizeCase{"HexadecimalAndNonsense",
                     false,
                     {{"PRAGMA page_size=0x200", false, kRefusal},
                      {"PRAGMA page_size='big'", false, kRefusal},
                      {"PRAGMA page_size=-1024", false, kRefusal}}},
        PageSizeCase{"TheSameSizeIsAccepted",
                     false,
                     {{"PRAGMA page_size=1024", true, nullptr},
                      {"PRAGMA page_size=0x400", true, nullptr},
                      {"VACUUM", true, nullptr}}},
        // The size a VACUUM uses is the connection's, set by a page_size
        // pragma on any schema; through the temporary one it never reaches
        // the file layer, and the VACUUM itself is refused.
        PageSizeCase{"SmallerThroughTheTempSchemaThenVacuum",
                     false,
                     {{"PRAGMA temp.page_size=512", true, nullptr}, {"VACUUM", false, nullptr}}},
        PageSizeCase{"LargerThroughTheTempSchemaThenVacuum",
                     false,
                     {{"PRAGMA temp.page_size=8192", true, nullptr},
                      {"VACUUM", false, nullptr},
                      {"PRAGMA temp.page_size=1024", true, nullptr},
                      {"VACUUM", true, nullptr}}},
        PageSizeCase{"LargerBeforeTheFirstWrite", true, {{"PRAGMA page_size=4096", false, kRefusal}}},
        PageSizeCase{"SmallerBeforeTheFirstWrite", true, {{"PRAGMA page_size=512", false, kRefusal}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Page 1 is decrypted once for as long as its stored bytes stay the same:
// the engine reads its change counter at every transaction start, and a
// connection must still see at once whatever another connection or process
// did to the file in between.
#include "codec/codec_testing.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const std::string kKey = "page one key";
const std::string kOtherKey = "another key";

void addRecord(const std::string& path, const Record& r) {
  sqlite3* other = openWithKey(path, kKey);
  ASSERT_NE(nullptr, other);
  const std::string sql = "insert into password values('" + r.name + "','" + r.user + "','" + r.password + "')";
  EXPECT_EQ(SQLITE_OK, sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr));
  sqlite3_close(other);
}

struct Change {
  const char* name;
  // Changes the file behind the back of a connection that has read it, and
  // sets what that connection must read afterwards (readable false: it must
  // no longer read the records at all).
  std::function<void(const std::string& path, std::vector<Record>* expected, bool* readable)> apply;
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

class Page1Test : public ::testing::TestWithParam<Change> {
 protected:
  TempDir dir;
  std::string path = dir.file("mydb.dat");
};

TEST_P(Page1Test, AConnectionSeesWhatOthersDidToTheFile) {
  std::vector<Record> records = sampleRecords(40);
  createVault(path, kKey, records);
  sqlite3* db = openWithKey(path, kKey);
  ASSERT_NE(nullptr, db);
  std::vector<Record> read;
  ASSERT_TRUE(readRecords(db, &read));
  ASSERT_EQ(records, read);
  ASSERT_TRUE(readRecords(db, &read));  // page 1 now comes from the copy kept

  bool readable = true;
  GetParam().apply(path, &records, &readable);

  read.clear();
  if (readable) {
    EXPECT_TRUE(readRecords(db, &read));
    EXPECT_EQ(records, read);
  } else {
    EXPECT_FALSE(readRecords(db, &read) && read == records);
  }
  sqlite3_close(db);
}

const Change kChanges[] = {
    {"another connection adds a record",
     [](const std::string& path, std::vector<Record>* expected, bool*) {
       expected->push_back({"added elsewhere", "someone", "a new password"});
       addRecord(path, expected->back());
     }},
    {"another connection re-keys the file",
     [](const std::string& path, std::vector<Record>*, bool* readable) {
       sqlite3* other = openWithKey(path, kKey);
       ASSERT_EQ(SQLITE_OK, sqlite3_rekey(other, kOtherKey.data(), static_cast<int>(kOtherKey.size())));
       sqlite3_close(other);
       *readable = false;  // no longer under the connection's key
     }},
    {"another process puts a smaller vault under the same key in its place",
     [](const std::string& path, std::vector<Record>* expected, bool*) {
       TempDir elsewhere;
       const std::string small = elsewhere.file("small.dat");
       *expected = sampleRecords(3);
       createVault(small, kKey, *expected);
       writeFileBytes(path, readFileBytes(small));
     }},
};

INSTANTIATE_TEST_SUITE_P(Changes, Page1Test, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) { return std::to_string(info.index); });

}  // namespace

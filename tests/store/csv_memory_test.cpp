// Out of memory on the way into or out of the vault: the steps let go of
// what they hold wiped, store and write nothing, leave the vault as it was
// and ready for the next step, and tell it by std::bad_alloc, which the
// window turns into its message.
#include "store/csv_export.h"
#include "store/csv_import.h"
#include "store/csv_store.h"
#include "store/engine_access.h"
#include "support/freed_blocks.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <new>
#include <string>

namespace {

const std::string kKey = "竹影 key";
const std::string kSecret = "a long secret password of the first record, 竹影";
constexpr std::size_t kLarge = 1u << 20;  // a text of this size cannot be had

class CsvMemoryTest : public ::testing::Test {
 protected:
  void Open(const std::vector<Record>& records) {
    createVault(path, kKey, records);
    ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));
  }
  void TearDown() override { CloseDatabase(); }

  // Whether another program could take the file for writing now: no
  // statement of the store's connection is left holding it.
  bool FileFree() {
    sqlite3* other = openWithKey(path, kKey);
    if (other == nullptr) return false;
    const bool free = sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    return free;
  }

  std::size_t StoredCount() {
    SecretRecords stored;
    EXPECT_TRUE(ReadStoreRecords(&stored));
    return stored.size();
  }

  TempDir dir;
  std::string path = dir.file("mydb.dat");
};

TEST_F(CsvMemoryTest, StoringRunsOutPartWayThenNothingIsStoredAndNoCopyIsLeft) {
  Open(sampleRecords(3));
  SecretRecords records;
  records.Add("first", "user", "p");
  records.Add(kSecret, "user", std::string(kLarge, 'p'));  // its copy fails after the secret's
  {
    FreedCopies copies(kSecret);
    FailingLargeAllocations failing(kLarge / 2);
    EXPECT_THROW(StoreImportedRecords(records.records()), std::bad_alloc);
    EXPECT_LT(0, failing.failed());
    EXPECT_EQ(0, copies.count());
  }
  EXPECT_EQ(3u, StoredCount());
  EXPECT_TRUE(FileFree());
  // No transaction is left open: the next import stores.
  SecretRecords next;
  next.Add("next", "u", "p");
  EXPECT_TRUE(StoreImportedRecords(next.records()));
  EXPECT_EQ(4u, StoredCount());
}

// The plan's texts, shaped over the file's own, and every name it puts
// together on the way (to compare, to store) are wiped when they go.
TEST_F(CsvMemoryTest, APlanStoredAndLetGoLeavesNoCopy) {
  Open({{"site", "someone", "p"}});
  const std::string secret = "\"" + kSecret + "\"";  // it holds a comma
  const std::string file = "name,username,password\nsite,\" " + kSecret + " \"," + secret + "\nsite," + secret +
                           ",other\n\"two\nlines\"," + secret + ",p\n";
  {
    FreedCopies copies(kSecret);
    {
      SecretBytes bytes;
      bytes.Append(file.data(), file.size());
      SecretRecords stored;
      ASSERT_TRUE(ReadStoreRecords(&stored));
      CsvImportPlan plan;
      ASSERT_TRUE(PlanCsvImport(bytes, stored.records(), "fallback", &plan).ok());
      ASSERT_EQ(3u, plan.add.size());
      EXPECT_TRUE(StorePlannedRecords(plan.add));
    }
    EXPECT_EQ(0, copies.count());
  }
  SecretRecords stored;
  ASSERT_TRUE(ReadStoreRecords(&stored));
  ASSERT_EQ(4u, stored.size());
  EXPECT_EQ("site (" + kSecret + ")", stored[1].name);
  EXPECT_EQ("site (" + kSecret + ") (2)", stored[2].name);
  EXPECT_EQ("two lines", stored[3].name);
}

TEST_F(CsvMemoryTest, ReadingTheVaultRunsOutThenItHoldsNothingAndTheFileIsFree) {
  std::vector<Record> records = sampleRecords(3);
  records[0].password = kSecret;
  records[2].password = std::string(kLarge, 'p');
  Open(records);
  SecretRecords stored;
  {
    FreedCopies copies(kSecret);
    FailingLargeAllocations failing(kLarge / 2);
    EXPECT_THROW(ReadStoreRecords(&stored), std::bad_alloc);
    EXPECT_EQ(0u, stored.size());
    EXPECT_EQ(0, copies.count());
  }
  EXPECT_TRUE(FileFree());
  EXPECT_EQ(3u, StoredCount());
}

TEST_F(CsvMemoryTest, ExportRunsOutThenNothingIsWritten) {
  std::vector<Record> records = sampleRecords(3);
  records[0].password = kSecret;
  records[1].password = std::string(kLarge / 2, 'p');  // read, but the file's bytes cannot be had
  Open(records);
  const std::string out = dir.file("export.csv");
  {
    FreedCopies copies(kSecret);
    FailingLargeAllocations failing(kLarge - 1);
    EXPECT_THROW(ExportVaultCsv(out, nullptr), std::bad_alloc);
    EXPECT_LT(0, failing.failed());
    EXPECT_EQ(0, copies.count());
  }
  EXPECT_EQ(nullptr, std::fopen(out.c_str(), "rb"));
  EXPECT_TRUE(FileFree());
}

TEST_F(CsvMemoryTest, ReadingAFileRunsOutThenItHoldsNothing) {
  Open({});
  const std::string file = dir.file("big.csv");
  FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  const std::string text = "name,username,password\nx,y," + kSecret + "\n" + std::string(kLarge, 'z');
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  SecretBytes bytes;
  {
    FailingLargeAllocations failing(kLarge / 2);
    EXPECT_THROW(ReadCsvFile(file, &bytes), std::bad_alloc);
  }
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(0, std::remove(file.c_str()));
}

}  // namespace

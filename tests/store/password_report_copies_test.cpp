// The report's judging over passwords read from a vault: every password
// read and judged (the strength estimate included) is let go wiped, none
// of them left in a block freed on the way.
#include "codec/wiping_allocator.h"
#include "store/csv_store.h"
#include "store/engine_access.h"
#include "store/password_report.h"
#include "support/freed_blocks.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

const std::string kKey = "竹影 report copies key";

// Reused (long and short), weak, holding its user name, nothing wrong: texts
// of this test's own (a text used in an earlier test of the process may
// stand in memory freed before this test began, inside a block freed later).
const std::vector<Record> kRecords = {
    {"论坛", "carol", "Qz7#vLm2xW!8zR-judged-secret-01"},
    {"网盘", "dave", "Qz7#vLm2xW!8zR-judged-secret-01"},
    {"路由器", "admin", "Wp3$kN"},
    {"摄像头", "admin", "Wp3$kN"},
    {"银行", "bob", "passwordpassword2"},
    {"工作", "henryhenry", "henryhenry-Xp7#Lq2!Vz9"},
    {"干净", "grace", "mR4%tYu8!Bn2@wQz-judged-clean"},
};

// The engine configured as the program configures it: what it frees is
// wiped, so that a text it let go of cannot stand in a block handed out
// again and be taken for a copy when that block is freed.
class PasswordJudgingCopiesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(SQLITE_OK, installWipingAllocator()); }
};

TEST_F(PasswordJudgingCopiesTest, NoPasswordJudgedIsLeftInMemoryLetGo) {
  TempDir dir;
  const std::string path = dir.file("mydb.dat");
  createVault(path, kKey, kRecords);
  ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));
  for (const Record& r : kRecords) {
    std::size_t findings = 0;
    int copies = -1;
    {
      FreedCopies watch(r.password);
      {
        SecretRecords records;
        ASSERT_TRUE(ReadStoreRecords(&records));
        findings = JudgePasswords(records.records()).size();
      }
      copies = watch.count();
    }
    EXPECT_LT(0u, findings);
    EXPECT_EQ(0, copies) << r.password;
  }
  CloseDatabase();
}

}  // namespace

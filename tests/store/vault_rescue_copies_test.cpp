// A rescue leaves no copy of a rescued password in the memory it frees: the
// records it reads, sorts and writes into the new vault are wiped when they
// are let go.
#include "store/engine_access.h"
#include "store/vault_rescue.h"
#include "support/freed_blocks.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"

#include <gtest/gtest.h>

namespace {

const std::string kKey = "竹影 key";
const std::string kMarker = "test marker 15c";

struct SecretCase {
  const char* name;
  std::string password;
};

void PrintTo(const SecretCase& c, std::ostream* out) { *out << c.name; }

class RescueCopiesTest : public ::testing::TestWithParam<SecretCase> {
 protected:
  void TearDown() override { CloseDatabase(); }

  TempDir dir;
  std::string path = dir.file("mydb.dat");
};

TEST_P(RescueCopiesTest, NoFreedBlockHoldsARescuedPassword) {
  std::vector<Record> records = sampleRecords(300);
  records[150].password = GetParam().password;
  createVault(path, kKey, records);
  ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));
  int rescued = -1;
  {
    FreedCopies copies(GetParam().password);
    ASSERT_EQ(kRescued, RescueStoreVault(path, kMarker, &rescued));
    EXPECT_EQ(0, copies.count());
  }
  EXPECT_EQ(300, rescued);
  CloseDatabase();
  EXPECT_TRUE(holdsRecords(path, kKey, records));
}

// A short text lives inside the string itself, a long one in a block of its own.
INSTANTIATE_TEST_SUITE_P(Secrets, RescueCopiesTest,
                         ::testing::Values(SecretCase{"short", "Sh0rt!pw"},
                                           SecretCase{"long", "a much longer rescued password, 竹影 and all"}),
                         [](const ::testing::TestParamInfo<SecretCase>& info) { return info.param.name; });

}  // namespace

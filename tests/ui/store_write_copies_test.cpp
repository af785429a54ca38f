// Storing a record or changing one of its fields leaves no copy of the texts
// in the memory the store lets go: the texts bound to the statement are the
// caller's own, and their UTF-8 forms are wiped.
#include "codec/wiping_allocator.h"
#include "support/freed_blocks.h"
#include "ui/ui_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace {

enum class StoreWrite { kInsert, kUpdate };

struct StoreWriteCase {
  const char* name;
  StoreWrite write;
  const wchar_t* password;
};

void PrintTo(const StoreWriteCase& c, std::ostream* out) { *out << c.name; }

class StoreWriteCopiesTest : public UiTest, public ::testing::WithParamInterface<StoreWriteCase> {
 protected:
  // The engine's own blocks are wiped as the program has them wiped.
  static void SetUpTestSuite() { ASSERT_EQ(SQLITE_OK, installWipingAllocator()); }
};

TEST_P(StoreWriteCopiesTest, NoFreedBlockHoldsTheStoredPassword) {
  const StoreWriteCase& c = GetParam();
  g_pStore = new CPasswordStore(g_strDbPath, L"pw");
  ASSERT_TRUE(g_pStore->WriteMarker());
  const int rowId = g_pStore->InsertRecord(L"甲", L"user", L"old");
  ASSERT_GT(rowId, 0);
  const CString password = c.password;
  {
    FreedCopies copies(bytesOf(c.password));
    if (c.write == StoreWrite::kInsert) {
      EXPECT_GT(g_pStore->InsertRecord(L"乙", L"user", password), 0);
    } else {
      EXPECT_TRUE(g_pStore->UpdateField(rowId, kFieldPassword, password));
    }
    EXPECT_EQ(0, copies.count());
  }
}

// A short text lives inside the string itself, a long one in a block of its own.
INSTANTIATE_TEST_SUITE_P(
    Writes, StoreWriteCopiesTest,
    ::testing::Values(StoreWriteCase{"InsertShort", StoreWrite::kInsert, L"Ins-8c3"},
                      StoreWriteCase{"InsertLong", StoreWrite::kInsert, L"an inserted password, 竹影 and more text"},
                      StoreWriteCase{"UpdateShort", StoreWrite::kUpdate, L"Upd-8c3"},
                      StoreWriteCase{"UpdateLong", StoreWrite::kUpdate, L"an updated password, 竹影 and more text"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

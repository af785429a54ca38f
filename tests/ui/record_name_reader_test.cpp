// The list's read on a thread of its own: it borrows the store's connection
// for the read, so that the window's thread cannot use the store meanwhile
// unnoticed, and gets it back when the read has ended.
#include "ui/record_name_reader.h"
#include "ui_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class RecordNameReaderTest : public UiTest {
 protected:
  void SetUp() override {
    MakeVault(L"pw", kRecords);
    g_pStore = new CPasswordStore(g_strDbPath, L"pw");
  }
  static constexpr int kRecords = 300;
};

// Reads every record alongside, taking the batches as they come.
int ReadAlongside() {
  CRecordNameReader reader(g_pStore, true);
  int read = 0;
  for (std::vector<ListedRecord> batch; reader.Next(batch);) read += static_cast<int>(batch.size());
  EXPECT_EQ(kReadComplete, reader.Finish());
  return read;
}

TEST_F(RecordNameReaderTest, TheWindowsThreadCannotUseTheStoreWhileTheListIsRead) {
  EXPECT_DEATH(
      {
        CRecordNameReader reader(g_pStore, true);
        CString password;
        g_pStore->ReadField(1, kFieldPassword, password);
      },
      "used on a thread that does not hold it");
  EXPECT_EQ(kRecords, ReadAlongside());
  // The read has ended: the store is the window's thread's again.
  CString password;
  EXPECT_TRUE(g_pStore->ReadField(1, kFieldPassword, password));
  EXPECT_EQ(CString(L"secret"), password);
  EXPECT_EQ(kRecords, ReadAlongside());
}

}  // namespace

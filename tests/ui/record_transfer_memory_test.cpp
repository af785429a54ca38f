// Records in and out on a machine that cannot give the memory they need:
// the import and the export say so, store and write nothing, and the
// program goes on.
#include "res/resource.h"
#include "store/csv_store.h"
#include "support/freed_blocks.h"
#include "ui/ui_fixture.h"
#include "ui/ui_texts.h"
#include "ui/vault_window_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kLarge = 1u << 20;  // no block of this size can be had

class TransferMemoryTest : public UiTest {
 protected:
  void Open(const std::wstring& password) {
    g_pStore = new CPasswordStore(g_strDbPath, L"pw");
    ASSERT_TRUE(g_pStore->WriteMarker());
    ASSERT_GT(g_pStore->InsertRecord(L"旧记录", L"old", password.c_str()), 0);
  }

  // Runs the command with large allocations failing; the texts shown.
  std::vector<CString> RunFailing(UINT command) {
    int failed = 0;
    driver.Then([&](HWND dlg) {
      {
        FailingLargeAllocations failing(kLarge / 2);
        ::SendMessageW(dlg, WM_SYSCOMMAND, command, 0);
        failed = failing.failed();
      }
      CloseDialog(dlg);
    });
    RunVaultWindow(driver);
    EXPECT_LT(0, failed);
    std::vector<CString> texts;
    for (const MessageBoxRequest& box : DialogDriver::MessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  std::size_t StoredCount() {
    SecretRecords records;
    EXPECT_TRUE(ReadStoreRecords(&records));
    return records.size();
  }
};

TEST_F(TransferMemoryTest, ImportSaysMemoryRanOutAndStoresNothing) {
  Open(L"o");
  const std::string file = dir.file("big.csv");
  FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  const std::string text = "name,username,password\nx,y,z\n" + std::string(kLarge, 'z');
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  driver.ChooseFiles({Utf8ToWide(file.data(), static_cast<int>(file.size()))}).Answer({IDYES});
  EXPECT_EQ((std::vector<CString>{kImportOutOfMemoryMessage}), RunFailing(IDM_IMPORT_RECORDS));
  EXPECT_EQ(1u, StoredCount());
}

TEST_F(TransferMemoryTest, ExportSaysMemoryRanOutAndWritesNothing) {
  Open(std::wstring(kLarge / 4, L'p'));  // read, but the file's bytes (twice as many) cannot be had
  const std::string file = dir.file("out.csv");
  driver.ChooseFiles({Utf8ToWide(file.data(), static_cast<int>(file.size()))});
  int failed = 0;
  driver
      .Then([&](HWND dlg) {
        {
          FailingLargeAllocations failing(kLarge / 2);
          ::SendMessageW(dlg, WM_SYSCOMMAND, IDM_EXPORT_RECORDS, 0);
          failed = failing.failed();
        }
        CloseDialog(dlg);
      })
      .Then([](HWND dlg) {
        ::SetDlgItemTextW(dlg, IDC_EXPORT_PASSWORD, L"pw");
        Click(dlg, IDOK);
      });
  RunVaultWindow(driver);
  EXPECT_LT(0, failed);
  std::vector<CString> texts;
  for (const MessageBoxRequest& box : DialogDriver::MessageBoxes()) texts.push_back(box.text);
  EXPECT_EQ((std::vector<CString>{kExportOutOfMemoryMessage}), texts);
  EXPECT_EQ(nullptr, std::fopen(file.c_str(), "rb"));
}

}  // namespace

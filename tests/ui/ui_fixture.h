// A data folder of the test's own for the dialogs, and the one store reset
// around each test.
#pragma once

#include "store/password_store.h"
#include "store/text_convert.h"
#include "store/vault_globals.h"
#include "support/temp_dir.h"
#include "ui/backup_notices.h"
#include "ui/dialog_driver.h"

#include <gtest/gtest.h>

class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    g_strDataFolder = Utf8ToWide(dir.path().data(), static_cast<int>(dir.path().size()));
    g_strDbPath = g_strDataFolder + L"/mydb.dat";
    // No login of an earlier test stands for one of this test's.
    ResetBackupNotices();
  }
  ~UiTest() override { CloseStore(); }

  static void CloseStore() {
    delete g_pStore;
    g_pStore = nullptr;
  }

  // A vault as a first start with this password leaves it, plus records.
  void MakeVault(const CString& password, int records = 0) {
    CloseStore();
    g_pStore = new CPasswordStore(g_strDbPath, password);
    ASSERT_TRUE(g_pStore->WriteMarker());
    for (int i = 0; i < records; ++i) {
      CString name;
      name.Format(L"记录 %d", i);
      g_pStore->InsertRecord(name, L"user", L"secret");
    }
    CloseStore();
  }

  std::string DbFile() const { return dir.file("mydb.dat"); }

  TempDir dir;
  DialogDriver driver;
};

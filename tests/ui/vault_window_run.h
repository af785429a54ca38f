// The main window run over a store of a few records, as after a login; the
// driver's steps work on it, the last of them closing it.
#pragma once

#include "ui/ui_fixture.h"
#include "ui/vault_dlg.h"

#include <vector>

// The names the store holds, in row-id order.
inline std::vector<CString> StoredNames() {
  CStringArray records;
  EXPECT_TRUE(g_pStore->ListRecords(records));
  std::vector<CString> names;
  for (int i = 1; i < records.GetSize(); i += 4) names.push_back(records[i]);
  return names;
}

// Runs the main window; the steps given to the driver beforehand work on it,
// the last of them closing it. One that stops early (a failed assertion)
// leaves it to be closed here. The window's result. With `placementKey` the
// window keeps its placement there.
inline INT_PTR RunVaultWindow(DialogDriver& driver, const wchar_t* placementKey = nullptr) {
  driver.ThenOnSame([](HWND dlg) {
    ADD_FAILURE() << "the steps left the window open";
    CloseDialog(dlg);
  });
  g_strKeyword.Empty();
  CVaultDlg window;
  window.KeepPlacementIn(placementKey);
  const INT_PTR result = window.DoModal();
  g_strKeyword.Empty();
  return result;
}

class VaultWindowRun : public UiTest {
 protected:
  struct Record {
    const wchar_t* name;
    const wchar_t* userName;
  };

  void Store(const std::vector<Record>& records) {
    CloseStore();
    g_pStore = new CPasswordStore(g_strDbPath, L"pw");
    ASSERT_TRUE(g_pStore->WriteMarker());
    for (const Record& record : records) ASSERT_GT(g_pStore->InsertRecord(record.name, record.userName, L"pw"), 0);
  }

  // Runs the window until the steps close it.
  void RunWindow() {
    RunVaultWindow(driver);
    EXPECT_EQ(1u, driver.Pending()) << "steps that did not run";
  }
};

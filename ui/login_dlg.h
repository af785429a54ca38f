// The login dialog: asks for the password, opens the store with it and checks
// the marker. Each wrong password costs a wait that doubles (1, 2, 4 ... 32
// seconds); the seventh ends the dialog with IDCANCEL. When a wait ends, the
// keyboard focus is back in the password field with its text selected.
#pragma once

#include "framework/dialog.h"
#include "ui/hyperlink.h"

class CLoginDlg : public CDialog {
 public:
  explicit CLoginDlg(CWnd* parent = nullptr);

  // Opens the store in g_pStore with the password; keeps it when the marker
  // reads back, otherwise deletes it and leaves g_pStore null.
  BOOL CheckPassword(const CString& password);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnTimer(UINT_PTR id);

  DECLARE_MESSAGE_MAP()

 private:
  CHyperLink m_link;  // the maker's web site, control 1014
  HICON m_hIcon;      // the application icon
  int m_nFailures;    // wrong passwords so far; never reset while the dialog lives
};

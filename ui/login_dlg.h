// The login dialog: asks for the password, opens the store with it and checks
// the marker. Each wrong password costs a wait that doubles (1, 2, 4 ... 32
// seconds); the seventh ends the dialog with IDCANCEL. The dialog opens with
// the keyboard focus in the password field, and when a wait ends the focus
// is back there with the rejected text selected. An empty entry stands for
// the built-in password without a question, so vaults made that way open.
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

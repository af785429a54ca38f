// The change-password dialog: a new login password twice; re-encrypts the
// open store under it, and says so.
#pragma once

#include "framework/dialog.h"

class CChangePasswordDlg : public CDialog {
 public:
  explicit CChangePasswordDlg(CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;  // the focus starts in the first password field
  void OnOK() override;
  // EN_CHANGE of the new password: its strength line follows what is typed.
  afx_msg void OnChangePassword();

  DECLARE_MESSAGE_MAP()
};

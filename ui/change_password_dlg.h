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
};

// The change-password dialog: a new login password twice; re-encrypts the
// open store under it.
#pragma once

#include "framework/dialog.h"

class CChangePasswordDlg : public CDialog {
 public:
  explicit CChangePasswordDlg(CWnd* parent = nullptr);

 protected:
  void OnOK() override;
};

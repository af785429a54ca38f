// The first-start dialog: the login password twice; creates the encrypted
// store under it and writes the marker.
#pragma once

#include "framework/dialog.h"

class CSetPasswordDlg : public CDialog {
 public:
  explicit CSetPasswordDlg(CWnd* parent = nullptr);

 protected:
  void OnOK() override;
};

// The first-start dialog: the login password twice; creates the encrypted
// store under it and writes the marker.
#pragma once

#include "framework/dialog.h"

class CSetPasswordDlg : public CDialog {
 public:
  explicit CSetPasswordDlg(CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;  // the focus starts in the first password field
  void OnOK() override;
  // EN_CHANGE of the new password: its strength line follows what is typed.
  afx_msg void OnChangePassword();

  DECLARE_MESSAGE_MAP()
};

// The main window: the record list and the commands around it. For now it
// opens the change-password dialog and the about box.
#pragma once

#include "framework/dialog.h"

class CVaultDlg : public CDialog {
 public:
  explicit CVaultDlg(CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnChangeLoginPassword();
  afx_msg void OnAbout();

  DECLARE_MESSAGE_MAP()

 private:
  HICON m_hIcon;  // the application icon
};

// Asked before an export: the login password again, under the warning that
// the file will hold every password in the clear. The dialog ends with IDOK
// only when the password (trimmed, an empty entry standing for the built-in
// one, as at the login) opens the store's vault; otherwise it says why and
// ends with IDCANCEL. The typed text is wiped from the field and from every
// buffer it passed through, however the dialog ends.
#pragma once

#include "framework/dialog.h"

// A password that is not the login password (no hint which part is wrong).
constexpr const wchar_t* kExportWrongPasswordMessage = L"登录密码不正确，没有导出任何记录。";
// The file could not be read just now, so the password was not tested.
constexpr const wchar_t* kExportUnreadableMessage =
    L"现在读不出密码文件，可能有别的程序正在使用它。\n\n没有导出任何记录。请稍后再试一次。";

class CExportPasswordDlg : public CDialog {
 public:
  explicit CExportPasswordDlg(CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;  // the focus starts in the password field
  void OnOK() override;
  void OnCancel() override;
};

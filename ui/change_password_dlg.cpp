#include "ui/change_password_dlg.h"

#include "app/app_globals.h"
#include "framework/message_box.h"
#include "res/resource.h"
#include "store/password_store.h"
#include "ui/password_entry.h"

CChangePasswordDlg::CChangePasswordDlg(CWnd* parent) : CDialog(IDD_CHANGE_PASSWORD, parent) {}

void CChangePasswordDlg::OnOK() {
  const CString entry = ReadPasswordEntry(*this, IDC_NEW_PASSWORD);
  const CString repeat = ReadPasswordEntry(*this, IDC_REPEAT_PASSWORD);
  if (entry != repeat) {
    AfxMessageBox(L"两次输入的密码不一致，请重新输入!", MB_OK);
    return;
  }
  if (entry.GetLength() > kMaxPasswordLength) {
    AfxMessageBox(L"密码长度过长，最长限32个字符", MB_OK);
    return;
  }
  if (!g_pStore->ChangeKey(PasswordForEntry(entry))) {
    AfxMessageBox(L"修改密码失败，登录密码没有改变，请稍后重试。", MB_OK);
    return;
  }
  CDialog::OnOK();
}

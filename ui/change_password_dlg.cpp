#include "ui/change_password_dlg.h"

#include "framework/message_box.h"
#include "res/resource.h"
#include "store/password_store.h"
#include "store/vault_globals.h"
#include "ui/password_entry.h"
#include "ui/secret_text.h"

CChangePasswordDlg::CChangePasswordDlg(CWnd* parent) : CDialog(IDD_CHANGE_PASSWORD, parent) {}

BOOL CChangePasswordDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  FocusPasswordEntry(*this, IDC_NEW_PASSWORD);
  return FALSE;
}

void CChangePasswordDlg::OnOK() {
  static const EntryPairMessages kMessages{L"两次输入的密码不一致，请重新输入!", L"密码长度过长，最长限32个字符"};
  CString password;
  const CSecretTexts secrets{&password};
  if (!ReadAgreeingEntries(*this, IDC_NEW_PASSWORD, IDC_REPEAT_PASSWORD, kMessages, password)) return;
  if (!g_pStore->ChangeKey(password)) {
    AfxMessageBox(L"修改密码失败，登录密码没有改变，请稍后重试。", MB_OK);
    return;
  }
  WipeDialogFields(*this, {IDC_NEW_PASSWORD, IDC_REPEAT_PASSWORD});
  AfxMessageBox(L"登录密码已修改。", MB_OK | MB_ICONINFORMATION);
  CDialog::OnOK();
}

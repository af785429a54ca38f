#include "ui/set_password_dlg.h"

#include "app/app_globals.h"
#include "framework/message_box.h"
#include "res/resource.h"
#include "store/password_store.h"
#include "ui/password_entry.h"

CSetPasswordDlg::CSetPasswordDlg(CWnd* parent) : CDialog(IDD_SET_PASSWORD, parent) {}

void CSetPasswordDlg::OnOK() {
  const CString entry = ReadPasswordEntry(*this, IDC_SET_PASSWORD);
  const CString repeat = ReadPasswordEntry(*this, IDC_REPEAT_PASSWORD);
  if (entry != repeat) {
    AfxMessageBox(L"两次输入不一致，请重新输入!", MB_OK);
    return;
  }
  if (entry.GetLength() > kMaxPasswordLength) {
    AfxMessageBox(L"密码最长限32个字符,请重新输入!", MB_OK);
    return;
  }
  g_pStore = new CPasswordStore(g_strDbPath, PasswordForEntry(entry));
  if (!g_pStore->WriteMarker()) {
    // A store without its marker could never be logged into: remove it, so
    // that the next start is a first start again.
    delete g_pStore;
    g_pStore = nullptr;
    ::DeleteFileW(g_strDbPath + L"-journal");
    ::DeleteFileW(g_strDbPath);
    AfxMessageBox(L"创建密码库失败，请检查磁盘空间和文件夹权限后重试。", MB_OK);
    return;
  }
  CDialog::OnOK();
}

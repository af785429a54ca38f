#include "ui/set_password_dlg.h"

#include "app/app_globals.h"
#include "framework/message_box.h"
#include "res/resource.h"
#include "store/password_store.h"
#include "ui/password_entry.h"

#include <io.h>

CSetPasswordDlg::CSetPasswordDlg(CWnd* parent) : CDialog(IDD_SET_PASSWORD, parent) {}

void CSetPasswordDlg::OnOK() {
  static const EntryPairMessages kMessages{L"两次输入不一致，请重新输入!", L"密码最长限32个字符,请重新输入!"};
  CString password;
  if (!ReadAgreeingEntries(*this, IDC_SET_PASSWORD, IDC_REPEAT_PASSWORD, kMessages, password)) return;
  const bool existed = _waccess(g_strDbPath, 0) == 0;
  g_pStore = new CPasswordStore(g_strDbPath, password);
  if (!g_pStore->WriteMarker()) {
    // A store without its marker could never be logged into: remove the
    // file this dialog made, so that the next start is a first start again.
    delete g_pStore;
    g_pStore = nullptr;
    if (!existed) {
      ::DeleteFileW(g_strDbPath + L"-journal");
      ::DeleteFileW(g_strDbPath);
    }
    AfxMessageBox(L"创建密码库失败，请检查磁盘空间和文件夹权限后重试。", MB_OK);
    return;
  }
  CDialog::OnOK();
}

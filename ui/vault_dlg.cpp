#include "ui/vault_dlg.h"

#include "framework/win_app.h"
#include "res/resource.h"
#include "ui/about_dlg.h"
#include "ui/change_password_dlg.h"

BEGIN_MESSAGE_MAP(CVaultDlg, CDialog)
  ON_BN_CLICKED(IDC_CHANGE_LOGIN_PASSWORD, &CVaultDlg::OnChangeLoginPassword)
  ON_BN_CLICKED(IDC_ABOUT, &CVaultDlg::OnAbout)
END_MESSAGE_MAP()

CVaultDlg::CVaultDlg(CWnd* parent)
    : CDialog(IDD_VAULT, parent), m_hIcon(AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr) {}

BOOL CVaultDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
  return TRUE;
}

void CVaultDlg::OnChangeLoginPassword() {
  CChangePasswordDlg dialog;
  dialog.DoModal();
}

void CVaultDlg::OnAbout() {
  CAboutDlg dialog;
  dialog.DoModal();
}

#include "ui/about_dlg.h"

#include "res/resource.h"
#include "ui/ui_texts.h"
#include "zarvik_settings.h"

CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(IDD_ABOUTBOX, parent) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_WEB_LINK, m_linkWeb);
  DDX_Control(pDX, IDC_MAIL_LINK, m_linkMail);
}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_linkWeb.SetTarget(ZARVIK_WEB_ADDRESS);
  m_linkMail.SetTarget(CString(L"mailto:") + ZARVIK_SUPPORT_ADDRESS);
  GetDlgItem(IDC_LICENCE)->SetWindowText(kLicenceText);
  return TRUE;
}

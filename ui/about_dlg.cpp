#include "ui/about_dlg.h"

#include "res/resource.h"
#include "zarvik_settings.h"

const wchar_t* const kLicenceText =
    L"竹影保险箱 最终用户许可协议\r\n"
    L"\r\n"
    L"1. 本软件按“现状”提供，不附带任何明示或暗示的担保。\r\n"
    L"2. 您可以在自己的电脑上安装和使用本软件，用来保管您自己的密码。\r\n"
    L"3. 您的密码记录只保存在您电脑上的一个加密文件中；本软件不会通过网络发送任何数据。\r\n"
    L"4. 请牢记您的登录密码：忘记登录密码后，任何人都无法恢复加密文件中的记录。\r\n"
    L"5. 对于因使用或无法使用本软件而造成的任何损失，作者不承担责任。\r\n";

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

#include "ui/login_dlg.h"

#include "framework/message_box.h"
#include "framework/win_app.h"
#include "res/resource.h"
#include "store/password_store.h"
#include "store/vault_globals.h"
#include "ui/password_entry.h"
#include "zarvik_settings.h"

#include <cmath>

namespace {

constexpr UINT_PTR kWaitTimer = 0;
constexpr int kFailuresBeforeGivingUp = 6;

}  // namespace

BEGIN_MESSAGE_MAP(CLoginDlg, CDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CLoginDlg::CLoginDlg(CWnd* parent)
    : CDialog(IDD_LOGIN, parent),
      m_hIcon(AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr),
      m_nFailures(0) {}

void CLoginDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_WEB_LINK, m_link);
}

BOOL CLoginDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_link.SetTarget(ZARVIK_WEB_ADDRESS);
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
  return TRUE;
}

void CLoginDlg::OnOK() {
  // While a wait runs the button is disabled; Enter must not get round it.
  if (!::IsWindowEnabled(GetDlgItem(IDOK)->m_hWnd)) return;
  const CString entry = ReadPasswordEntry(*this, IDC_LOGIN_PASSWORD);
  if (entry.GetLength() > kMaxPasswordLength) {
    AfxMessageBox(L"密码限32个字符，请重新输入!", MB_OK);
    return;
  }
  if (CheckPassword(PasswordForEntry(entry))) {
    CDialog::OnOK();
    return;
  }
  if (m_nFailures >= kFailuresBeforeGivingUp) {
    CDialog::OnCancel();
    return;
  }
  const UINT wait = static_cast<UINT>(1000 * std::pow(2.0, m_nFailures));
  SetTimer(kWaitTimer, wait);
  GetDlgItem(IDOK)->EnableWindow(FALSE);
  GetDlgItem(IDC_LOGIN_PASSWORD)->EnableWindow(FALSE);
  ++m_nFailures;
}

void CLoginDlg::OnTimer(UINT_PTR id) {
  KillTimer(kWaitTimer);
  GetDlgItem(IDOK)->EnableWindow(TRUE);
  HWND field = GetDlgItem(IDC_LOGIN_PASSWORD)->m_hWnd;
  ::EnableWindow(field, TRUE);
  // Disabling the field took the keyboard focus away. Give it back, with the
  // rejected text selected, so that the next try can be typed at once.
  SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
  CDialog::OnTimer(id);
}

BOOL CLoginDlg::CheckPassword(const CString& password) {
  g_pStore = new CPasswordStore(g_strDbPath, password);
  CString marker;
  g_pStore->ReadMarker(marker);
  // A vault whose page 1 is damaged still opens under its own password, so
  // that the main window can offer to rescue its records.
  if (marker == ZARVIK_MARKER || g_pStore->KeyFitsDamagedVault()) return TRUE;
  delete g_pStore;
  g_pStore = nullptr;
  return FALSE;
}

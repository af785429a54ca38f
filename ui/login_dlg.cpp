#include "ui/login_dlg.h"

#include "framework/message_box.h"
#include "framework/win_app.h"
#include "res/resource.h"
#include "store/password_store.h"
#include "store/vault_globals.h"
#include "ui/backup_notices.h"
#include "ui/password_entry.h"
#include "ui/secret_text.h"
#include "ui/ui_texts.h"
#include "zarvik_settings.h"

#include <cmath>

namespace {

constexpr UINT_PTR kWaitTimer = 0;
// Ticks each second while the wait lasts, for the countdown.
constexpr UINT_PTR kCountdownTimer = 2;
constexpr UINT kCountdownPeriod = 1000;
constexpr int kFailuresBeforeGivingUp = 6;

}  // namespace

BEGIN_MESSAGE_MAP(CLoginDlg, CDialog)
  ON_WM_TIMER()
  ON_EN_CHANGE(IDC_LOGIN_PASSWORD, &CLoginDlg::OnChangePassword)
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
  // The button comes first in the template, but what is typed at once is
  // the password, and a space must not press the button.
  FocusPasswordEntry(*this, IDC_LOGIN_PASSWORD);
  if (!m_strReason.IsEmpty()) {
    ::SetDlgItemTextW(m_hWnd, IDC_LOGIN_STATUS, m_strReason);
    m_bReasonShown = true;
  }
  return FALSE;
}

void CLoginDlg::OnOK() {
  // While a wait runs the button is disabled; Enter must not get round it.
  if (!::IsWindowEnabled(GetDlgItem(IDOK)->m_hWnd)) return;
  CString entry = ReadPasswordEntry(*this, IDC_LOGIN_PASSWORD);
  CString password = PasswordForEntry(entry);
  const CSecretTexts secrets{&entry, &password};
  if (entry.GetLength() > kMaxPasswordLength) {
    AfxMessageBox(kLoginTooLongMessage, MB_OK);
    return;
  }
  if (!m_bReasonShown) ::SetDlgItemTextW(m_hWnd, IDC_LOGIN_STATUS, L"");
  switch (CheckPassword(password)) {
    case kMarkerMatches:
      WipeDialogFields(*this, {IDC_LOGIN_PASSWORD});
      CDialog::OnOK();
      return;
    case kMarkerUnreadable:
      // Not the user's mistake: no wait, and the same entry can be sent again.
      AfxMessageBox(kUnreadableNowMessage, MB_OK | MB_ICONEXCLAMATION);
      FocusPasswordEntry(*this, IDC_LOGIN_PASSWORD);
      return;
    case kMarkerDiffers: break;
  }
  if (m_nFailures >= kFailuresBeforeGivingUp) {
    // The program ends now: it must not look like a crash.
    AfxMessageBox(kTooManyTriesMessage, MB_OK | MB_ICONEXCLAMATION);
    CDialog::OnCancel();
    return;
  }
  const UINT wait = static_cast<UINT>(1000 * std::pow(2.0, m_nFailures));
  SetTimer(kWaitTimer, wait);
  m_nWaitEnds = ::GetTickCount() + wait;
  SetTimer(kCountdownTimer, kCountdownPeriod);
  GetDlgItem(IDOK)->EnableWindow(FALSE);
  GetDlgItem(IDC_LOGIN_PASSWORD)->EnableWindow(FALSE);
  ++m_nFailures;
  CString line;
  line.Format(kWrongPasswordLine, static_cast<int>(wait / 1000), kFailuresBeforeGivingUp + 1 - m_nFailures);
  ::SetDlgItemTextW(m_hWnd, IDC_LOGIN_STATUS, line);
  m_bReasonShown = false;
}

// The reason stands while the password is typed; a wrong password's line goes.
void CLoginDlg::OnChangePassword() {
  if (!m_bReasonShown) ::SetDlgItemTextW(m_hWnd, IDC_LOGIN_STATUS, L"");
}

void CLoginDlg::ShowWaitLine(int secondsLeft) {
  const int triesLeft = kFailuresBeforeGivingUp + 1 - m_nFailures;
  CString line;
  if (secondsLeft > 0) {
    line.Format(kWrongPasswordCountdownLine, secondsLeft, triesLeft);
  } else {
    line.Format(kWrongPasswordWaitOverLine, triesLeft);
  }
  ::SetDlgItemTextW(m_hWnd, IDC_LOGIN_STATUS, line);
}

void CLoginDlg::OnTimer(UINT_PTR id) {
  if (id == kCountdownTimer) {
    // From the clock, not from the ticks: a busy moment may swallow one.
    const int left = static_cast<int>(m_nWaitEnds - ::GetTickCount());
    if (left > 0) ShowWaitLine((left + 999) / 1000);
    return;
  }
  KillTimer(kWaitTimer);
  KillTimer(kCountdownTimer);
  GetDlgItem(IDOK)->EnableWindow(TRUE);
  GetDlgItem(IDC_LOGIN_PASSWORD)->EnableWindow(TRUE);
  ShowWaitLine(0);
  // Disabling the field took the keyboard focus away. Give it back, with the
  // rejected text selected, so that the next try can be typed at once.
  FocusPasswordEntry(*this, IDC_LOGIN_PASSWORD);
  CDialog::OnTimer(id);
}

MarkerCheck CLoginDlg::CheckPassword(const CString& password) {
  g_pStore = new CPasswordStore(g_strDbPath, password);
  const MarkerCheck check = g_pStore->CheckMarker();
  if (check == kMarkerMatches) {
    NoteLogin();
    return check;
  }
  delete g_pStore;
  g_pStore = nullptr;
  return check;
}

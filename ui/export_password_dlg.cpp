/*
 * Checks a typed password against the store's vault before an export may go on. OnOK takes the
 * text out of the field and checks it; a wrong one is counted in m_tries, and StartWait then
 * disables the field and the button until OnTimer enables them again. The count and the wait live
 * in the caller's CExportTries, held by reference, so it must outlive the dialog.
 */
#include "ui/export_password_dlg.h"

#include "base/secure_wipe.h"
#include "framework/message_box.h"
#include "res/resource.h"
#include "store/password_check.h"
#include "store/text_convert.h"
#include "ui/password_entry.h"
#include "ui/secret_text.h"
#include "ui/ui_texts.h"
#include "zarvik_settings.h"

namespace {

constexpr UINT_PTR kWaitTimer = 1;

}  // namespace

BEGIN_MESSAGE_MAP(CExportPasswordDlg, CDialog)
  ON_WM_TIMER()
  ON_EN_CHANGE(IDC_EXPORT_PASSWORD, &CExportPasswordDlg::OnChangePassword)
END_MESSAGE_MAP()

CExportPasswordDlg::CExportPasswordDlg(CWnd* parent, CExportTries& tries)
    : CDialog(IDD_EXPORT_PASSWORD, parent), m_tries(tries) {}

BOOL CExportPasswordDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  FocusPasswordEntry(*this, IDC_EXPORT_PASSWORD);
  // A wait begun in an earlier dialog goes on here.
  if (const UINT left = m_tries.WaitLeft()) StartWait(left);
  return FALSE;
}

void CExportPasswordDlg::StartWait(UINT wait) {
  SetTimer(kWaitTimer, wait);
  GetDlgItem(IDOK)->EnableWindow(FALSE);
  GetDlgItem(IDC_EXPORT_PASSWORD)->EnableWindow(FALSE);
  CString line;
  // Rounded up to whole seconds: 1000 ms shows 1, 1001 ms shows 2. After the first wrong password
  // Failures() is 1, so 6 + 1 - 1 = 6 tries are left.
  line.Format(kExportWrongPasswordLine, static_cast<int>((wait + 999) / 1000),
              CExportTries::kAllowedWrong + 1 - m_tries.Failures());
  ::SetDlgItemTextW(m_hWnd, IDC_EXPORT_STATUS, line);
}

void CExportPasswordDlg::OnOK() {
  // While a wait runs the button is disabled; Enter must not get round it.
  if (!::IsWindowEnabled(GetDlgItem(IDOK)->m_hWnd)) return;
  CString entry = ReadPasswordEntry(*this, IDC_EXPORT_PASSWORD);
  CString password = PasswordForEntry(entry);
  const CSecretTexts secrets{&entry, &password};
  WipeDialogFields(*this, {IDC_EXPORT_PASSWORD});
  ::SetDlgItemTextW(m_hWnd, IDC_EXPORT_STATUS, L"");
  // A text too long to be any login password is a wrong one, said the same way.
  PasswordCheck check = PasswordCheck::kWrong;
  if (entry.GetLength() <= kMaxPasswordLength) {
    std::string key = WideToUtf8(password);
    check = CheckStorePassword(key, WideToUtf8(CString(ZARVIK_MARKER)));
    // The secrets guard above lists only the two CStrings, so this UTF-8 copy is wiped by hand.
    WipeString(key);
  }
  switch (check) {
    case PasswordCheck::kOpens:
      m_tries.NoteRight();
      CDialog::OnOK();
      return;
    case PasswordCheck::kUnreadable:
      // Nothing was learnt of the password: not counted.
      AfxMessageBox(kExportUnreadableMessage, MB_OK | MB_ICONEXCLAMATION);
      CDialog::OnCancel();
      return;
    case PasswordCheck::kWrong: break;
  }
  const UINT wait = m_tries.NoteWrong();
  if (wait == 0) {
    AfxMessageBox(kExportTooManyTriesMessage, MB_OK | MB_ICONEXCLAMATION);
    EndDialog(static_cast<int>(kExportLocksVault));
    return;
  }
  StartWait(wait);
}

void CExportPasswordDlg::OnTimer(UINT_PTR id) {
  if (id != kWaitTimer) return CDialog::OnTimer(id);
  KillTimer(kWaitTimer);
  // The timer and the tick count need not agree to the millisecond; clearing the wait here keeps
  // WaitLeft() from giving a leftover to the next dialog.
  m_tries.EndWait();
  GetDlgItem(IDOK)->EnableWindow(TRUE);
  GetDlgItem(IDC_EXPORT_PASSWORD)->EnableWindow(TRUE);
  FocusPasswordEntry(*this, IDC_EXPORT_PASSWORD);
}

void CExportPasswordDlg::OnChangePassword() { ::SetDlgItemTextW(m_hWnd, IDC_EXPORT_STATUS, L""); }

void CExportPasswordDlg::OnCancel() {
  // Only this window's timer stops; m_tries keeps the wait, so cancelling and reopening does not
  // shorten it.
  KillTimer(kWaitTimer);
  WipeDialogFields(*this, {IDC_EXPORT_PASSWORD});
  CDialog::OnCancel();
}

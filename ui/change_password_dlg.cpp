/*
 * Takes a new login password from two fields and puts the open store under it. OnOK passes three
 * gates in order: the entries agree, the strength is accepted, the store changes its key. Stopping
 * at any of them leaves the dialog open for another try.
 */
#include "ui/change_password_dlg.h"

#include "framework/message_box.h"
#include "res/resource.h"
#include "store/password_store.h"
#include "store/vault_globals.h"
#include "ui/password_entry.h"
#include "ui/password_strength_line.h"
#include "ui/secret_text.h"
#include "ui/ui_texts.h"

CChangePasswordDlg::CChangePasswordDlg(CWnd* parent) : CDialog(IDD_CHANGE_PASSWORD, parent) {}

BEGIN_MESSAGE_MAP(CChangePasswordDlg, CDialog)
  ON_EN_CHANGE(IDC_NEW_PASSWORD, &CChangePasswordDlg::OnChangePassword)
END_MESSAGE_MAP()

BOOL CChangePasswordDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SetDlgItemTextW(m_hWnd, IDC_STRENGTH_HINT, kStrengthHintLine);
  FocusPasswordEntry(*this, IDC_NEW_PASSWORD);
  // FALSE keeps the focus just set; TRUE would let the dialog manager move it to its default
  // control.
  return FALSE;
}

void CChangePasswordDlg::OnOK() {
  static const EntryPairMessages kMessages{kChangePasswordDifferMessage, kChangePasswordTooLongMessage};
  CString password;
  const CSecretTexts secrets{&password};
  if (!ReadAgreeingEntries(*this, IDC_NEW_PASSWORD, IDC_REPEAT_PASSWORD, kMessages, password)) return;
  if (!AcceptPasswordStrength(*this, IDC_NEW_PASSWORD)) return;
  if (!g_pStore->ChangeKey(password)) {
    AfxMessageBox(kChangePasswordFailedMessage, MB_OK);
    return;
  }
  // Wiped before the message box, which is modal: the fields would otherwise keep both entries for
  // as long as it stays open.
  WipeDialogFields(*this, {IDC_NEW_PASSWORD, IDC_REPEAT_PASSWORD});
  AfxMessageBox(kPasswordChangedMessage, MB_OK | MB_ICONINFORMATION);
  CDialog::OnOK();
}

void CChangePasswordDlg::OnChangePassword() { ShowPasswordStrength(*this, IDC_NEW_PASSWORD, IDC_PASSWORD_STRENGTH); }

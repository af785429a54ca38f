/*
 * Takes the login password of a first start twice, creates the vault under it and sets g_pStore to
 * a store on that file. OnOK checks in order that the entries agree, that the strength is accepted
 * and that the vault was made; a failure leaves the dialog open and g_pStore as it was.
 */
#include "ui/set_password_dlg.h"

#include "framework/message_box.h"
#include "res/resource.h"
#include "store/password_store.h"
#include "store/vault_globals.h"
#include "ui/password_entry.h"
#include "ui/password_strength_line.h"
#include "ui/secret_text.h"
#include "ui/ui_texts.h"

CSetPasswordDlg::CSetPasswordDlg(CWnd* parent) : CDialog(IDD_SET_PASSWORD, parent) {}

BEGIN_MESSAGE_MAP(CSetPasswordDlg, CDialog)
  ON_EN_CHANGE(IDC_SET_PASSWORD, &CSetPasswordDlg::OnChangePassword)
END_MESSAGE_MAP()

BOOL CSetPasswordDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SetDlgItemTextW(m_hWnd, IDC_STRENGTH_HINT, kStrengthHintLine);
  ::SetDlgItemTextW(m_hWnd, IDC_FORGOTTEN_PASSWORD, kForgottenPasswordLine);
  FocusPasswordEntry(*this, IDC_SET_PASSWORD);
  return FALSE;
}

void CSetPasswordDlg::OnOK() {
  static const EntryPairMessages kMessages{kSetPasswordDifferMessage, kSetPasswordTooLongMessage};
  CString password;
  // Empties password on every return, including those after a failed check.
  const CSecretTexts secrets{&password};
  if (!ReadAgreeingEntries(*this, IDC_SET_PASSWORD, IDC_REPEAT_PASSWORD, kMessages, password)) return;
  if (!AcceptPasswordStrength(*this, IDC_SET_PASSWORD)) return;
  // The vault takes its name only once it holds its marker: a start cut off
  // before that finds no vault and is a first start again.
  if (!CPasswordStore::CreateVault(g_strDbPath, password)) {
    AfxMessageBox(kCreateVaultFailedMessage, MB_OK);
    return;
  }
  g_pStore = new CPasswordStore(g_strDbPath, password);
  // The fields still hold the password, so they are overwritten before the dialog ends.
  WipeDialogFields(*this, {IDC_SET_PASSWORD, IDC_REPEAT_PASSWORD});
  CDialog::OnOK();
}

void CSetPasswordDlg::OnChangePassword() { ShowPasswordStrength(*this, IDC_SET_PASSWORD, IDC_PASSWORD_STRENGTH); }

#include "ui/export_password_dlg.h"

#include "base/secure_wipe.h"
#include "framework/message_box.h"
#include "res/resource.h"
#include "store/password_check.h"
#include "store/text_convert.h"
#include "ui/password_entry.h"
#include "ui/secret_text.h"
#include "zarvik_settings.h"

CExportPasswordDlg::CExportPasswordDlg(CWnd* parent) : CDialog(IDD_EXPORT_PASSWORD, parent) {}

BOOL CExportPasswordDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  FocusPasswordEntry(*this, IDC_EXPORT_PASSWORD);
  return FALSE;
}

void CExportPasswordDlg::OnOK() {
  CString entry = ReadPasswordEntry(*this, IDC_EXPORT_PASSWORD);
  CString password = PasswordForEntry(entry);
  const CSecretTexts secrets{&entry, &password};
  WipeDialogFields(*this, {IDC_EXPORT_PASSWORD});
  // A text too long to be any login password is a wrong one, said the same way.
  PasswordCheck check = PasswordCheck::kWrong;
  if (entry.GetLength() <= kMaxPasswordLength) {
    std::string key = WideToUtf8(password);
    check = CheckStorePassword(key, WideToUtf8(CString(ZARVIK_MARKER)));
    WipeString(key);
  }
  switch (check) {
    case PasswordCheck::kOpens: CDialog::OnOK(); return;
    case PasswordCheck::kWrong: AfxMessageBox(kExportWrongPasswordMessage, MB_OK | MB_ICONEXCLAMATION); break;
    case PasswordCheck::kUnreadable: AfxMessageBox(kExportUnreadableMessage, MB_OK | MB_ICONEXCLAMATION); break;
  }
  CDialog::OnCancel();
}

void CExportPasswordDlg::OnCancel() {
  WipeDialogFields(*this, {IDC_EXPORT_PASSWORD});
  CDialog::OnCancel();
}

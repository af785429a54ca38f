// Asked before an export: the login password again, under the warning that
// the file will hold every password in the clear and must not be opened in
// a spreadsheet program. The dialog ends with IDOK only when the password
// (trimmed, an empty entry standing for the built-in one, as at the login)
// opens the store's vault. A wrong one costs the login's wait, counted in a
// row across these dialogs (CExportTries): the dialog stays open, says how
// long and how many tries are left, and takes the next try when the wait has
// run out (a dialog opened during the wait waits for the rest of it); the
// seventh ends it with kExportLocksVault. The typed text is wiped from the
// field and from every buffer it passed through, however the dialog ends.
#pragma once

#include "framework/dialog.h"
#include "ui/export_tries.h"

// The dialog's end after the seventh wrong password: the vault must lock.
constexpr INT_PTR kExportLocksVault = IDABORT;

class CExportPasswordDlg : public CDialog {
 public:
  CExportPasswordDlg(CWnd* parent, CExportTries& tries);

 protected:
  BOOL OnInitDialog() override;  // the focus starts in the password field
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnTimer(UINT_PTR id);
  // EN_CHANGE of the password field: the next try is being typed.
  afx_msg void OnChangePassword();

  DECLARE_MESSAGE_MAP()

 private:
  // Disables the field and the button for wait milliseconds, saying so.
  void StartWait(UINT wait);

  CExportTries& m_tries;
};

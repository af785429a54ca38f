// The login dialog: asks for the password, opens the store with it and checks
// the marker. Each wrong password costs a wait that doubles (1, 2, 4 ... 32
// seconds); the seventh ends the dialog with IDCANCEL. A file that cannot be
// read just now (another program holds it, the disk fails) tests no password:
// the dialog says so and is ready for another try at once, nothing counted. The dialog opens with
// the keyboard focus in the password field, and when a wait ends the focus
// is back there with the rejected text selected. An empty entry stands for
// the built-in password without a question, so vaults made that way open.
//
// The line under the button after a wrong password counts the wait down each
// second, then says the password can be typed again; it goes as the next try
// is typed. The login that a lock shows says on that line why the vault
// locked, until the first wrong password's line replaces it.
#pragma once

#include "framework/dialog.h"
#include "store/password_store.h"
#include "ui/hyperlink.h"

class CLoginDlg : public CDialog {
 public:
  explicit CLoginDlg(CWnd* parent = nullptr);

  // Opens the store in g_pStore with the password; keeps it when the key is
  // the vault's own (kMarkerMatches), otherwise deletes it and leaves
  // g_pStore null.
  MarkerCheck CheckPassword(const CString& password);
  // The line shown under the button when the dialog opens (a lock's
  // reason); set before DoModal.
  void ShowReason(const CString& line) { m_strReason = line; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnTimer(UINT_PTR id);
  // EN_CHANGE of the password field: the next try is being typed.
  afx_msg void OnChangePassword();

  DECLARE_MESSAGE_MAP()

 private:
  CHyperLink m_link;            // the maker's web site, control 1014
  HICON m_hIcon;                // the application icon
  int m_nFailures;              // wrong passwords so far; never reset while the dialog lives
  CString m_strReason;          // the lock's reason (empty: none)
  bool m_bReasonShown = false;  // the line under the button shows the reason
  DWORD m_nWaitEnds = 0;        // the tick count at which the wait under way ends

  // The wait's line: the seconds left (0: the wait is over) and the tries left.
  void ShowWaitLine(int secondsLeft);
};

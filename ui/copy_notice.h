// The main window's line about a user name or password that is on the
// clipboard: which record's, what was copied, and in how many seconds it is
// taken off. It counts the seconds down while the clipboard guard still
// holds the copy, and goes as soon as the guard has taken it off (after the
// wait, at the lock, at exit) or something else was copied since.
//
// A static control made at run time as the window's last child, not a tab
// stop; the window's layout gives it room below the list while it shows.
#pragma once

#include "framework/cstring.h"
#include "framework/wnd.h"

#include <functional>

// Sent by a cell editor to its list's parent once a user name or password
// it held went to the clipboard through the guard: wParam is the column,
// lParam the row.
#define WM_SECRET_COPIED (WM_USER + 120)

// The longest record name the line quotes whole; a longer one is cut, with
// "…", so that the countdown after it stays in view.
constexpr int kMaxNoticeNameLength = 16;

class CCopyNotice : public CWnd {
 public:
  // Makes the line, hidden and empty, as the last child of `parent`, in the
  // parent's font. `onShowOrHide` runs each time the line appears or goes.
  BOOL Create(CWnd* parent, UINT id, std::function<void()> onShowOrHide);
  // Shows the line for a copy of `field` (kFieldUserName or kFieldPassword)
  // of the record named `name` (as its row shows it), counting down from
  // what the guard has left; nothing shows when the guard holds no copy.
  void Show(const CString& name, int field);
  bool IsShown() const;

 protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnClipboardUpdate(WPARAM, LPARAM);

  DECLARE_MESSAGE_MAP()

 private:
  // Writes the seconds left, or hides the line once the copy is gone.
  void Refresh();
  void Hide();

  std::function<void()> m_onShowOrHide;
  CString m_name;
  int m_field = -1;
};

// The main window's keys beyond the dialog's own: F2 opens the focused row's
// name cell; Ctrl+C and Ctrl+B copy the selected record's password and user
// name; Shift+F10 and the menu key open, at the focused row, the menu
// a right-click there would open; and the list, when it gets the focus,
// always has a focused row for these keys to act on, shown selected when
// Tab or Shift+Tab brought the focus. Ctrl+L locks the vault.
#pragma once

#include "framework/list_ctrl.h"

class CVaultWindow;

class CVaultKeys {
 public:
  explicit CVaultKeys(CVaultWindow& window) : m_window(window) {}
  CVaultKeys(const CVaultKeys&) = delete;
  CVaultKeys& operator=(const CVaultKeys&) = delete;

  // From the window's pre-translation, before the dialog's own: TRUE when
  // the key was one of these (Shift+F10 on the list, Ctrl+L) and is used up.
  BOOL TakeKey(const MSG* msg);
  // Whether the list has the keyboard focus, noted before the dialog's own
  // pre-translation...
  bool ListHasFocus() const;
  // ...and after it: a Tab or Shift+Tab that moved the focus onto the list
  // makes its focused row show, selected.
  void AfterDialogKey(const MSG* msg, bool listHadFocus);

  // LVN_KEYDOWN of the list.
  void OnKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
  // NM_SETFOCUS of the list.
  void OnSetFocus(NMHDR* pNMHDR, LRESULT* pResult);
  // WM_CONTEXTMENU (window, screen point): FALSE when it is not the list's
  // menu from the keyboard (the point -1, -1), which the default handling gets.
  BOOL OnContextMenu(WPARAM window, LPARAM point);

 private:
  CListCtrl& List() const;
  void ShowListFocus();

  CVaultWindow& m_window;
};

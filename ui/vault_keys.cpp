// The main window's keys beyond the dialog's own: F2 opens the focused row's
// name cell; Shift+F10 and the menu key open, at the focused row, the menu
// a right-click there would open; and the list, when it gets the focus,
// always has a focused row for these keys to act on, shown selected when
// Tab or Shift+Tab brought the focus.
#include "res/resource.h"
#include "ui/vault_dlg.h"

#include <windowsx.h>

namespace {

bool ShiftHeld() { return (::GetKeyState(VK_SHIFT) & 0x8000) != 0; }

}  // namespace

// The menu key comes to the window as the keyboard's WM_CONTEXTMENU by
// itself; Shift+F10 comes as a system key, and is made into that message
// here. Its key-up is kept from the default handling too, so that F10 does
// not also enter the menu-bar mode.
BOOL CVaultDlg::PreTranslateMessage(MSG* pMsg) {
  if (RetryStaleRows(pMsg)) return TRUE;
  NoteListPress(pMsg);
  if (pMsg->hwnd == m_list.m_hWnd && pMsg->wParam == VK_F10 && ShiftHeld()) {
    if (pMsg->message == WM_SYSKEYDOWN || pMsg->message == WM_KEYDOWN) {
      SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_list.m_hWnd), MAKELPARAM(-1, -1));
      return TRUE;
    }
    if (pMsg->message == WM_SYSKEYUP || pMsg->message == WM_KEYUP) return TRUE;
  }
  // Tab and Shift+Tab move the focus through the dialog manager; one that
  // lands on the list makes its focused row show.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB) {
    const bool listHadFocus = ::GetFocus() == m_list.m_hWnd;
    const BOOL handled = CDialog::PreTranslateMessage(pMsg);
    if (!listHadFocus && ::GetFocus() == m_list.m_hWnd) ShowListFocus();
    return handled;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CVaultDlg::ShowListFocus() {
  const int row = m_list.GetNextItem(-1, LVNI_FOCUSED);
  if (row < 0) return;
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ScrollIntoView(row);
}

void CVaultDlg::BeginNameEdit(int row) {
  if (row < 0) return;
  if (CWnd* editor = FindCellEditor(&m_list, 0)) editor->PostMessage(WM_BEGINCELLEDIT, row, 0);
}

void CVaultDlg::OnKeyDownList(NMHDR* pNMHDR, LRESULT* pResult) {
  const NMLVKEYDOWN* key = reinterpret_cast<NMLVKEYDOWN*>(pNMHDR);
  *pResult = 0;
  if (key->wVKey == VK_F2) BeginNameEdit(m_list.GetNextItem(-1, LVNI_FOCUSED));
}

// The top row in view, not row 0: the list scrolls to its focused row, and
// a press that brought the focus acts on what lay under the pointer.
void CVaultDlg::OnSetFocusList(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  if (m_list.GetItemCount() > 0 && m_list.GetNextItem(-1, LVNI_FOCUSED) < 0) {
    m_list.SetItemState(m_list.GetTopIndex(), LVIS_FOCUSED, LVIS_FOCUSED);
  }
}

// The keyboard's context menu (the point is -1, -1). A right-click's menu
// comes from the list's NM_RCLICK instead, so the mouse's is left alone here.
LRESULT CVaultDlg::OnContextMenu(WPARAM window, LPARAM point) {
  if (reinterpret_cast<HWND>(window) != m_list.m_hWnd || GET_X_LPARAM(point) != -1 || GET_Y_LPARAM(point) != -1) {
    return Default();
  }
  const int row = m_list.GetNextItem(-1, LVNI_FOCUSED);
  CRect bounds;
  if (row < 0) {
    if (FindNewRecordRow() >= 0) return 0;
    // Where a new row would stand: below the last row, or below the header.
    const int count = m_list.GetItemCount();
    if (count > 0) {
      m_list.GetItemRect(count - 1, bounds, LVIR_BOUNDS);
    } else if (CHeaderCtrl* header = m_list.GetHeaderCtrl()) {
      ::GetClientRect(header->m_hWnd, bounds);
    }
    ShowPopupMenu(IDR_MENU_NEW_RECORD, CPoint(bounds.left, bounds.bottom));
    return 0;
  }
  if (IsNewRecordRow(row)) return 0;
  // As a right-click does, the row becomes the selected one, which the
  // delete command acts on.
  ScrollIntoView(row);
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.GetItemRect(row, bounds, LVIR_BOUNDS);
  ShowPopupMenu(IDR_MENU_DELETE, CPoint(bounds.left + m_list.GetColumnWidth(0) / 2, (bounds.top + bounds.bottom) / 2));
  return 0;
}

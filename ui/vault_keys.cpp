#include "ui/vault_keys.h"

#include "res/resource.h"
#include "ui/record_list.h"
#include "ui/vault_lock.h"
#include "ui/vault_window.h"

#include <windowsx.h>

namespace {

bool Held(int key) { return (::GetKeyState(key) & 0x8000) != 0; }
bool ShiftHeld() { return Held(VK_SHIFT); }

// The list's Ctrl keys: Ctrl+C copies the selected record's password, Ctrl+B
// its user name (record_copy.h), Ctrl+Z undoes the last delete
// (undo_delete.h); 0 for any other key.
UINT CtrlCommandOf(WORD key) {
  if (!Held(VK_CONTROL) || Held(VK_SHIFT) || Held(VK_MENU)) return 0;
  if (key == 'C') return ID_COPY_PASSWORD;
  if (key == 'B') return ID_COPY_USER_NAME;
  if (key == 'Z') return ID_UNDO_DELETE;
  return 0;
}

}  // namespace

CListCtrl& CVaultKeys::List() const { return m_window.Records().Control(); }

// The menu key comes to the window as the keyboard's WM_CONTEXTMENU by
// itself; Shift+F10 comes as a system key, and is made into that message
// here. Its key-up is kept from the default handling too, so that F10 does
// not also enter the menu-bar mode.
BOOL CVaultKeys::TakeKey(const MSG* msg) {
  // Ctrl+L locks, wherever the focus is in the window (not Ctrl+Alt: AltGr).
  const HWND window = m_window.Dialog().m_hWnd;
  if (msg->message == WM_KEYDOWN && msg->wParam == 'L' && Held(VK_CONTROL) && !Held(VK_MENU) && !ShiftHeld() &&
      (msg->hwnd == window || ::IsChild(window, msg->hwnd))) {
    m_window.Lock().Request(LockReason::kByHand);
    return TRUE;
  }
  const HWND list = List().m_hWnd;
  if (msg->hwnd != list || msg->wParam != VK_F10 || !ShiftHeld()) return FALSE;
  if (msg->message == WM_SYSKEYDOWN || msg->message == WM_KEYDOWN) {
    m_window.Dialog().SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(-1, -1));
    return TRUE;
  }
  return msg->message == WM_SYSKEYUP || msg->message == WM_KEYUP;
}

bool CVaultKeys::ListHasFocus() const { return ::GetFocus() == List().m_hWnd; }

// Tab and Shift+Tab move the focus through the dialog manager; one that
// lands on the list makes its focused row show.
void CVaultKeys::AfterDialogKey(const MSG* msg, bool listHadFocus) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && !listHadFocus && ListHasFocus()) ShowListFocus();
}

void CVaultKeys::ShowListFocus() {
  CListCtrl& list = List();
  const int row = list.GetNextItem(-1, LVNI_FOCUSED);
  if (row < 0) return;
  list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_window.Records().ScrollIntoView(row);
}

void CVaultKeys::OnKeyDown(NMHDR* pNMHDR, LRESULT* pResult) {
  const NMLVKEYDOWN* key = reinterpret_cast<NMLVKEYDOWN*>(pNMHDR);
  *pResult = 0;
  if (key->wVKey == VK_F2) m_window.BeginNameEdit(List().GetNextItem(-1, LVNI_FOCUSED));
  // The list has the keys only while no cell editor is open: an open one
  // copies its own selection and undoes its own typing. The undo, which may
  // ask or reload the list, runs once this notification is over.
  if (const UINT command = CtrlCommandOf(key->wVKey)) {
    if (command == ID_UNDO_DELETE) {
      m_window.Dialog().PostMessage(WM_COMMAND, MAKEWPARAM(command, 0));
    } else {
      m_window.Dialog().SendMessage(WM_COMMAND, command);
    }
  }
}

// The top row in view, not row 0: the list scrolls to its focused row, and
// a press that brought the focus acts on what lay under the pointer.
void CVaultKeys::OnSetFocus(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CListCtrl& list = List();
  if (list.GetItemCount() > 0 && list.GetNextItem(-1, LVNI_FOCUSED) < 0) {
    list.SetItemState(list.GetTopIndex(), LVIS_FOCUSED, LVIS_FOCUSED);
  }
}

// The keyboard's context menu (the point is -1, -1). A right-click's menu
// comes from the list's NM_RCLICK instead, so the mouse's is left alone here.
BOOL CVaultKeys::OnContextMenu(WPARAM window, LPARAM point) {
  CListCtrl& list = List();
  if (reinterpret_cast<HWND>(window) != list.m_hWnd || GET_X_LPARAM(point) != -1 || GET_Y_LPARAM(point) != -1) {
    return FALSE;
  }
  CRecordList& rows = m_window.Records();
  const int row = list.GetNextItem(-1, LVNI_FOCUSED);
  CRect bounds;
  if (row < 0) {
    if (rows.FindNewRecordRow() >= 0) return TRUE;
    // Where a new row would stand: below the last row, or below the header.
    const int count = list.GetItemCount();
    if (count > 0) {
      list.GetItemRect(count - 1, bounds, LVIR_BOUNDS);
    } else if (CHeaderCtrl* header = list.GetHeaderCtrl()) {
      ::GetClientRect(header->m_hWnd, bounds);
    }
    m_window.ShowPopupMenu(IDR_MENU_NEW_RECORD, CPoint(bounds.left, bounds.bottom));
    return TRUE;
  }
  if (rows.IsNewRecordRow(row)) return TRUE;
  // As a right-click does, the row becomes the selected one, which the
  // delete command acts on.
  rows.ScrollIntoView(row);
  list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.GetItemRect(row, bounds, LVIR_BOUNDS);
  m_window.ShowPopupMenu(IDR_MENU_DELETE,
                         CPoint(bounds.left + list.GetColumnWidth(0) / 2, (bounds.top + bounds.bottom) / 2));
  return TRUE;
}

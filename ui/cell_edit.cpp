#include "ui/cell_edit.h"
#include "store/password_store.h"
#include "ui/dpi_scale.h"
#include "ui/record_texts.h"
#include "ui/secret_text.h"

#include "framework/message_box.h"

#include <algorithm>
#include <new>

CellEditorEntry* g_pEditorMap = nullptr;

namespace {

bool IsEditorColumn(int column) { return column >= 0 && column < kMaxEditorColumns; }

CellEditorEntry* FindEntry(CListCtrl* list) {
  for (CellEditorEntry* entry = g_pEditorMap; entry; entry = entry->next) {
    if (entry->list == list) return entry;
  }
  return nullptr;
}

bool KeyHeld(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

void PostBeginEdit(CWnd* editor, int row, int column) { editor->PostMessage(WM_BEGINCELLEDIT, row, column); }

}  // namespace

// --- the editor map ---

void CCellEditorMap::SetEditor(CListCtrl* list, CWnd* editor, int column) {
  CellEditorEntry* entry = FindEntry(list);
  if (!entry) {
    entry = new (std::nothrow) CellEditorEntry{};
    if (!entry) return;
    entry->list = list;
    entry->next = g_pEditorMap;
    g_pEditorMap = entry;
  }
  if (IsEditorColumn(column)) entry->editors[column] = editor;
}

void CCellEditorMap::RemoveList(CListCtrl* list) {
  for (CellEditorEntry** link = &g_pEditorMap; *link; link = &(*link)->next) {
    if ((*link)->list == list) {
      CellEditorEntry* entry = *link;
      *link = entry->next;
      delete entry;
      return;
    }
  }
}

CWnd* FindCellEditor(CListCtrl* list, int column) {
  if (!IsEditorColumn(column) || !list) return nullptr;
  const CellEditorEntry* entry = FindEntry(list);
  return entry ? entry->editors[column] : nullptr;
}

// --- clicks ---

BOOL HitTestCell(CListCtrl* list, NMITEMACTIVATE* notify, int& row, int& column) {
  if (!list || !notify) return FALSE;
  const CPoint point = notify->ptAction;
  row = list->HitTest(point);
  column = 0;
  if ((list->GetStyle() & LVS_TYPEMASK) != LVS_REPORT) return TRUE;

  const int top = list->GetTopIndex();
  const int last = std::min(top + list->GetCountPerPage(), list->GetItemCount());
  CHeaderCtrl* header = list->GetHeaderCtrl();
  const int columns = header ? header->GetItemCount() : 0;
  // The header hides the rows under it; the last pixels of the row above
  // the top one can show between the header and the top row.
  if (header && header->IsWindowVisible()) {
    CRect headerRect;
    ::GetWindowRect(header->m_hWnd, headerRect);
    ::MapWindowPoints(nullptr, list->m_hWnd, reinterpret_cast<POINT*>(&headerRect), 2);
    if (point.y < headerRect.bottom) return FALSE;
  }
  for (int r = std::max(top - 1, 0); r <= last; ++r) {
    CRect bounds;
    if (!list->GetItemRect(r, bounds, LVIR_BOUNDS) || !bounds.PtInRect(point)) continue;
    int x = bounds.left;
    for (int i = 0; i < columns; ++i) {
      const int width = list->GetColumnWidth(i);
      if (x <= point.x && point.x <= x + width) {
        row = r;
        column = i;
        return TRUE;
      }
      x += width;
    }
  }
  return FALSE;
}

BOOL BeginCellEditFromClick(CListCtrl* list, NMITEMACTIVATE* notify) {
  int row = -1;
  int column = -1;
  return HitTestCell(list, notify, row, column) && BeginCellEdit(list, row, column);
}

BOOL BeginCellEdit(CListCtrl* list, int row, int column) {
  CWnd* editor = FindCellEditor(list, column);
  if (!editor) return FALSE;
  PostBeginEdit(editor, row, column);
  return TRUE;
}

// --- the editor ---

void CListCellEditor::SetColumn(int column) {
  if (m_pEdit) m_editorMap.SetEditor(m_pList, m_pEdit, column);
}

void CListCellEditor::CommitEdit() {
  if (!m_pList || !m_pEdit) return;
  CString text;
  m_pEdit->GetWindowText(text);
  HideEditor();
  m_pList->SetItemText(m_nRow, m_nColumn, text);
}

void CListCellEditor::BeginEdit(int row, int column) {
  if (!CanEditCell(row, column)) return;
  ShowOverCell(row, column, m_pList->GetItemText(row, column));
}

bool CListCellEditor::CanEditCell(int row, int column) const {
  if (row < 0 || column < 0 || !m_pList || !m_pEdit) return false;
  // A begin that arrives while a question waits is dropped, not kept for
  // later: the row it names was chosen before the answer, and the answer
  // may delete a record and reload the list under it.
  if (AfxIsMessageBoxOpen()) return false;
  if (row >= m_pList->GetItemCount()) return false;
  CHeaderCtrl* header = m_pList->GetHeaderCtrl();
  if (!header || column >= header->GetItemCount()) return false;
  return m_pList->GetColumnWidth(column) >= 5;
}

void CListCellEditor::ShowOverCell(int row, int column, const CString& text) {
  // Keys move the editor row by row, past the rows in view: the list follows.
  m_pList->EnsureVisible(row, FALSE);
  // A column that starts outside the visible part scrolls to its left edge,
  // or as near as the list scrolls when the columns after it are narrower
  // than the client area.
  CRect client;
  m_pList->GetClientRect(client);
  const int x = ColumnLeft(row, column);
  if (x < 0 || x >= client.right) m_pList->Scroll(CSize(x, 0));

  m_pEdit->MoveWindow(EditorRect(row, column), TRUE);
  // Above the list, its earlier sibling, so that clicks on the editor are its own.
  ::SetWindowPos(m_pEdit->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  m_pEdit->ShowWindow(SW_SHOW);
  m_pEdit->SetWindowText(text);
  // As wide as the text needs, where it needs more than the column.
  m_pEdit->MoveWindow(EditorRect(row, column), TRUE);
  m_pEdit->SetFocus();
  m_pEdit->SendMessage(EM_SETSEL, 0, -1);
  m_nRow = row;
  m_nColumn = column;
}

int CListCellEditor::ColumnLeft(int row, int column) const {
  int offset = 0;
  for (int i = 0; i < column; ++i) offset += m_pList->GetColumnWidth(i);
  CRect rowRect;
  m_pList->GetItemRect(row, rowRect, LVIR_BOUNDS);
  return rowRect.left + offset;
}

namespace {

// The width at which the edit control shows its whole text on one line: the
// text's extent in its font, and the border, margins and caret that the
// control keeps beside it (what its window is wider than its formatting
// rectangle). 0 for an empty text.
int OneLineWidth(HWND edit) {
  const int length = ::GetWindowTextLengthW(edit);
  if (length <= 0) return 0;
  CString text;
  const CSecretTexts secrets{&text};
  ::GetWindowTextW(edit, text.GetBuffer(length), length + 1);
  text.ReleaseBuffer(length);
  const HDC dc = ::GetDC(edit);
  if (!dc) return 0;
  const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(edit, WM_GETFONT, 0, 0)));
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, text, text.GetLength(), &extent);
  ::SelectObject(dc, old);
  ::ReleaseDC(edit, dc);
  RECT window{};
  RECT format{};
  ::GetWindowRect(edit, &window);
  ::SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  const int beside = (window.right - window.left) - (format.right - format.left);
  return extent.cx + beside + ScaleToSystemDpi(2);
}

}  // namespace

CRect CListCellEditor::EditorRect(int row, int column) const {
  CRect rowRect;
  m_pList->GetItemRect(row, rowRect, LVIR_BOUNDS);
  CRect client;
  m_pList->GetClientRect(client);
  CRect editRect;
  editRect.left = ColumnLeft(row, column) + ScaleToSystemDpi(1);  // right of the grid line
  int width = m_pList->GetColumnWidth(column);
  // A password wider than its column (a generated one of 20 characters is,
  // at 100 % and more so at 150 %, where the font's letters grow by more
  // than the column does) would wrap onto a second line: the editor takes
  // the room it needs on the right, as far as the list shows.
  if (column == kFieldPassword && m_pEdit && m_pEdit->m_hWnd) width = std::max(width, OneLineWidth(m_pEdit->m_hWnd));
  editRect.right = std::min<LONG>(editRect.left + width, client.right);
  editRect.top = rowRect.top;
  editRect.bottom = rowRect.bottom;
  ::MapWindowPoints(m_pList->m_hWnd, ::GetParent(m_pEdit->m_hWnd), reinterpret_cast<POINT*>(&editRect), 2);
  return editRect;
}

void CListCellEditor::FollowCell() {
  if (!m_pList || !m_pEdit || !m_pEdit->IsWindowVisible()) return;
  if (m_nRow < 0 || m_nRow >= m_pList->GetItemCount() || m_nColumn < 0) return;
  m_pEdit->MoveWindow(EditorRect(m_nRow, m_nColumn), TRUE);
}

BOOL CListCellEditor::HandleMessage(MSG* msg) {
  if (!m_pEdit || !m_pList) return FALSE;
  if (msg->message == WM_BEGINCELLEDIT) {
    BeginEdit(static_cast<int>(msg->wParam), static_cast<int>(msg->lParam));
    return TRUE;
  }
  if (msg->message != WM_KEYDOWN) return FALSE;

  int row = m_nRow;
  int column = m_nColumn;
  switch (msg->wParam) {
    case VK_RETURN:
    case VK_TAB:
      if (!m_pEdit->IsWindowVisible()) return FALSE;
      CommitOnce();
      // The commit removed the row (its record was deleted): nothing follows it.
      if (m_nRow < 0) return TRUE;
      if (MoveToNextRow(row, column) || MoveToNextCell(row, column)) {
        ClearListSelection();
      } else {
        FocusEditedRow();
      }
      return TRUE;
    case VK_UP:
    case VK_DOWN:
      if (msg->wParam == VK_UP && m_nRow > 0) --m_nRow;
      if (msg->wParam == VK_DOWN && m_nRow < m_pList->GetItemCount() - 1) ++m_nRow;
      if (CWnd* editor = FindCellEditor(m_pList, m_nColumn)) {
        PostBeginEdit(editor, m_nRow, m_nColumn);
        ClearListSelection();
      }
      return TRUE;
    case VK_ESCAPE: HideEditor(); return TRUE;
    default: return FALSE;
  }
}

BOOL CListCellEditor::MoveToNextRow(int& row, int& column) {
  row = m_nRow;
  column = m_nColumn;
  if (!KeyHeld(VK_CONTROL)) return FALSE;
  row = m_nRow >= m_pList->GetItemCount() - 1 ? 0 : m_nRow + 1;
  if (CWnd* editor = FindCellEditor(m_pList, column)) PostBeginEdit(editor, row, column);
  return TRUE;
}

BOOL CListCellEditor::MoveToNextCell(int& row, int& column) {
  row = m_nRow;
  column = m_nColumn;
  CHeaderCtrl* header = m_pList->GetHeaderCtrl();
  if (!header) return FALSE;
  const int columns = header->GetItemCount();
  const int lastRow = m_pList->GetItemCount() - 1;
  const bool backwards = KeyHeld(VK_SHIFT);
  bool searchRight = !backwards;  // Shift+Tab searches the row above from its left
  CWnd* editor = nullptr;
  while (!editor) {
    if (searchRight) {
      if (++column >= columns) {
        if (backwards || row >= lastRow) break;  // past the last cell
        column = 0;
        ++row;
      }
    } else if (--column < 0) {
      if (row <= 0) break;  // before the first cell
      --row;
      column = 0;
      searchRight = true;
    }
    editor = FindCellEditor(m_pList, column);
  }
  if (!editor) {
    row = m_nRow;
    column = m_nColumn;
    return FALSE;
  }
  PostBeginEdit(editor, row, column);
  return TRUE;
}

void CListCellEditor::ClearListSelection() {
  for (int row = m_pList->GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_pList->GetNextItem(row, LVNI_SELECTED)) {
    m_pList->SetItemState(row, 0, LVIS_SELECTED);
  }
}

void CListCellEditor::FocusEditedRow() {
  ClearListSelection();
  if (m_nRow < 0 || m_nRow >= m_pList->GetItemCount()) return;
  m_pList->SetItemState(m_nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CListCellEditor::HideEditor() {
  const bool hadFocus = ::GetFocus() == m_pEdit->m_hWnd;
  m_bHiding = true;
  m_pEdit->ShowWindow(SW_HIDE);
  if (hadFocus && m_pList) m_pList->SetFocus();
  // The value shown may have been a stored password: it does not stay behind.
  WipeEditText(m_pEdit->m_hWnd);
  m_bHiding = false;
}

void CListCellEditor::CommitOnce() {
  if (m_bCommitting || m_bHiding || m_bNoticing) return;
  m_bCommitting = true;
  CommitEdit();
  m_bCommitting = false;
}

void CListCellEditor::ShowNotice(const wchar_t* text) {
  const bool noticing = m_bNoticing;
  m_bNoticing = true;
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  m_bNoticing = noticing;
}

INT_PTR CListCellEditor::RunDialog(CDialog& dialog) {
  const bool noticing = m_bNoticing;
  m_bNoticing = true;
  const INT_PTR result = dialog.DoModal();
  m_bNoticing = noticing;
  return result;
}

// --- the edit window ---

BEGIN_MESSAGE_MAP(CCellEdit, CEdit)
  ON_WM_KILLFOCUS()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_BEGINCELLEDIT, &CCellEdit::OnBeginCellEdit)
  ON_MESSAGE(WM_COPY, &CCellEdit::OnCopy)
  ON_MESSAGE(WM_CUT, &CCellEdit::OnCut)
  ON_MESSAGE(WM_KEYDOWN, &CCellEdit::OnClipboardKeys)
  ON_MESSAGE(WM_CONTEXTMENU, &CCellEdit::OnContextMenu)
END_MESSAGE_MAP()

BOOL CCellEdit::CreateForList(CWnd* parent, CListCtrl* list, DWORD style, UINT id) {
  if (!Create(style, CRect(0, 0, 0, 0), parent, id)) return FALSE;
  m_pList = list;
  m_pEdit = this;
  SetFont(parent->GetFont(), TRUE);
  LimitText(kMaxCellTextLength);
  // The editor lies over the list as its sibling: the list must not paint over it.
  if (list && list->m_hWnd) {
    ::SetWindowLongW(list->m_hWnd, GWL_STYLE, static_cast<LONG>(list->GetStyle() | WS_CLIPSIBLINGS));
  }
  return TRUE;
}

BOOL CCellEdit::PreTranslateMessage(MSG* pMsg) {
  if (HandleMessage(pMsg)) return TRUE;
  return CEdit::PreTranslateMessage(pMsg);
}

void CCellEdit::OnKillFocus(CWnd* newWnd) {
  CEdit::OnKillFocus(newWnd);
  if (m_pEdit) CommitOnce();
}

void CCellEdit::OnDestroy() {
  CEdit::OnDestroy();
  m_editorMap.RemoveList(m_pList);
}

// The begin message is consumed before dispatch by the dialog's own loop;
// another loop (a message box's) dispatches it here instead.
LRESULT CCellEdit::OnBeginCellEdit(WPARAM row, LPARAM column) {
  BeginEdit(static_cast<int>(row), static_cast<int>(column));
  return 0;
}

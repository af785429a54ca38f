// In-place editing of a report list's cells: an edit control laid exactly
// over a cell, moved from cell to cell by the keyboard, committing its text
// when editing ends.
//
// CListCellEditor is one column's editor state and behaviour; it drives an
// edit window it does not own. CCellEdit is that edit window: a CEdit
// sibling of the list, one per column, found through the process-wide editor
// map when a click or a key starts an edit. Edits start asynchronously: a
// WM_BEGINCELLEDIT posted to the editor is consumed by its pre-translation.
#pragma once

#include "framework/dialog.h"
#include "framework/edit.h"
#include "framework/list_ctrl.h"

// Posted to an editor's edit window: begin editing row wParam, column lParam.
#define WM_BEGINCELLEDIT (WM_USER + 1002)

constexpr int kMaxEditorColumns = 256;

// One list's editors, a link of the process-wide chain.
struct CellEditorEntry {
  CListCtrl* list;
  CWnd* editors[kMaxEditorColumns];  // null where a column has none
  CellEditorEntry* next;
};

// The head of the chain; null while no list has an editor.
extern CellEditorEntry* g_pEditorMap;

// Operations on the process-wide editor map. Columns outside 0..255 never
// have an editor.
class CCellEditorMap {
 public:
  // Makes `editor` the editor of (`list`, `column`), replacing any earlier one.
  void SetEditor(CListCtrl* list, CWnd* editor, int column);
  // Unlinks and frees the list's entry; other lists' entries stay.
  void RemoveList(CListCtrl* list);
};

// The editor window of (`list`, `column`), or null.
CWnd* FindCellEditor(CListCtrl* list, int column);
// The row and column under the click point of `notify` (list client
// coordinates); TRUE if a cell lies there. A point on the border between two
// columns belongs to the left one; a point under the header lies on no row.
BOOL HitTestCell(CListCtrl* list, NMITEMACTIVATE* notify, int& row, int& column);
// Posts WM_BEGINCELLEDIT to the editor of the clicked cell; FALSE (and
// nothing posted) when no cell with an editor lies under the click.
BOOL BeginCellEditFromClick(CListCtrl* list, NMITEMACTIVATE* notify);
// Posts WM_BEGINCELLEDIT (row, column) to the editor of the column; FALSE
// (and nothing posted) when the column has none.
BOOL BeginCellEdit(CListCtrl* list, int row, int column);

class CListCellEditor {
 public:
  CListCellEditor() = default;
  virtual ~CListCellEditor() = default;
  CListCellEditor(const CListCellEditor&) = delete;
  CListCellEditor& operator=(const CListCellEditor&) = delete;

  // Ends editing and applies the text. Default: hides the edit window and
  // puts its text, unchanged, into the cell.
  virtual void CommitEdit();
  // Lays the edit window over (row, column), shows the cell's text selected
  // and takes the keyboard focus.
  virtual void BeginEdit(int row, int column);
  // The edit window's pre-translation; TRUE consumes the message.
  virtual BOOL HandleMessage(MSG* msg);

  // Records this editor as the one of `column` of its list.
  void SetColumn(int column);
  // While the editor shows: lays it over its cell again, where the cell
  // stands now (the list or its columns changed size, or its text its
  // length). The text stays.
  void FollowCell();

  int m_nRow = -1;
  int m_nColumn = -1;
  CListCtrl* m_pList = nullptr;
  CCellEditorMap m_editorMap;
  CWnd* m_pEdit = nullptr;

 protected:
  // After Enter or Tab: with Ctrl held, begins the next row's cell of the
  // same column (wrapping to row 0) and returns TRUE; otherwise FALSE.
  BOOL MoveToNextRow(int& row, int& column);
  // After Enter or Tab: begins the next cell that has an editor in tab order
  // (Shift: backwards); FALSE, with row and column back at the current cell,
  // when there is none.
  BOOL MoveToNextCell(int& row, int& column);
  // No row of the list stays selected.
  void ClearListSelection();
  // Where editing ends by a key, the keyboard goes on from the row it ended
  // on: that row alone is the list's focused and selected one.
  void FocusEditedRow();
  // Whether (row, column) is a cell that can be edited: within the list,
  // with an edit window, and wider than 4 pixels, while no message box waits
  // for an answer.
  bool CanEditCell(int row, int column) const;
  // Lays the edit window over the cell, scrolling the list horizontally when
  // the column starts outside the visible part, and shows `text` selected.
  void ShowOverCell(int row, int column, const CString& text);
  // The left edge of the cell (list client coordinates), and the editor's
  // rectangle over it (its parent's client coordinates): one pixel right of
  // the grid line, as wide as the column (the password column's: or as its
  // text needs on one line, if that is more) but no wider than the list's
  // client area shows.
  int ColumnLeft(int row, int column) const;
  CRect EditorRect(int row, int column) const;
  // Hides the edit window and gives the keyboard focus to the list when the
  // editor had it; the focus loss this causes commits nothing.
  void HideEditor();
  // CommitEdit, unless a commit is already running (its message boxes take
  // the focus and would start another one), the editor is being hidden, or
  // a notice is shown.
  void CommitOnce();
  // Shows a notice about the edit under way, which goes on afterwards: the
  // focus the box takes commits nothing.
  void ShowNotice(const wchar_t* text);
  // Runs `dialog` about the edit under way in the same way: the focus it
  // takes commits nothing. Returns DoModal's result.
  INT_PTR RunDialog(CDialog& dialog);

 private:
  bool m_bCommitting = false;
  bool m_bHiding = false;
  bool m_bNoticing = false;
};

class CCellEdit : public CEdit, public CListCellEditor {
 public:
  // Creates the edit window as a child of `parent` with `style` and `id`,
  // working on `list`, in the parent's font, taking at most
  // kMaxCellTextLength typed or pasted characters. FALSE, with nothing attached,
  // if the window cannot be created.
  BOOL CreateForList(CWnd* parent, CListCtrl* list, DWORD style, UINT id);

  void CommitEdit() override;
  void BeginEdit(int row, int column) override;

 protected:
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnKillFocus(CWnd* newWnd);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnBeginCellEdit(WPARAM row, LPARAM column);
  // WM_COPY and WM_CUT: a user name or password goes through the clipboard guard.
  afx_msg LRESULT OnCopy(WPARAM, LPARAM);
  afx_msg LRESULT OnCut(WPARAM, LPARAM);
  // WM_KEYDOWN: Ctrl+Insert copies and Shift+Delete cuts through the two above.
  afx_msg LRESULT OnClipboardKeys(WPARAM key, LPARAM);
  // WM_CONTEXTMENU (window, screen point; -1, -1 from the keyboard): the
  // password column has a menu of its own, the editing commands and
  // ID_GENERATE_PASSWORD; the other columns keep the edit control's
  // (cell_edit_menu.cpp).
  afx_msg LRESULT OnContextMenu(WPARAM, LPARAM point);
  // Opens the generator's dialog; 使用 replaces the editor's text with its
  // password, as if typed: it is stored only as typed text is, and wiped
  // with the editor's text.
  void PutGeneratedPassword();
  // Copies the selected text as a secret; FALSE when nothing was copied,
  // after saying so when the clipboard did not take it.
  BOOL CopySelectionAsSecret();

  DECLARE_MESSAGE_MAP()

 private:
  // The row that holds the record the edit began on, wherever a reload put
  // it since; -1 when it is gone.
  int RowOfEditedRecord() const;

  // The row id of the record the edit began on (-1: the new-record row).
  int m_nEditRowId = -1;
};

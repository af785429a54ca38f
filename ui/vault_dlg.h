// The main window: every record as a row of a three-column report list
// (name, user name, password; the last two masked), edited in place through
// one cell editor per column. It keeps at most one new-record row, last;
// deletes records after a confirmation; brings the records whose name holds
// a keyword to the top; and opens the change-password dialog and the about box.
#pragma once

#include "framework/dialog.h"
#include "framework/list_ctrl.h"
#include "store/password_store.h"
#include "ui/cell_edit.h"
#include "ui/vault_layout.h"
#include "ui/vault_lock.h"

#include <vector>

// Posted to the main window to reload the list from the store; no parameters.
#define WM_RELOAD_LIST (WM_USER + 100)
// Sent by a cell editor to its list's parent before an edit begins or is
// committed; no parameters. Nonzero refuses the edit: the rows are not
// current (a reload met a busy file), and the window has said so.
#define WM_REFUSE_STALE_EDIT (WM_USER + 101)
// Sent by a cell editor to its list's parent when its commit stored the
// new-record row as a record; lParam is the record's row id.
#define WM_NEW_RECORD_STORED (WM_USER + 102)

// The main window's timer that reads the file again once typing in the list
// or the search field pauses, while the rows are not current.
constexpr UINT_PTR kStaleRetryTimer = 1;
// Sets how long typing must pause before that read (400 ms unless set);
// returns what it was. For tests that end the pause themselves.
UINT SetStaleRetryPause(UINT milliseconds);

// The item data of every row of the record list, owned by the main window.
struct ROWDATA {
  int nIndex;  // the row's position when it was inserted or last numbered
  int nRowId;  // the record's row id, or -1 for the new-record row
};

// The search keyword, trimmed and lower-cased; empty when the program starts.
extern CString g_strKeyword;

class CVaultDlg : public CDialog {
 public:
  explicit CVaultDlg(CWnd* parent = nullptr);
  ~CVaultDlg() override;

  CListCtrl m_list;

  // Keeps the window's place and size under this key of HKEY_CURRENT_USER
  // (null: none is kept); set before DoModal.
  void KeepPlacementIn(const wchar_t* key) { m_layout.KeepPlacementIn(key); }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg void OnClickList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnRClickList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnChangeKeyword();
  afx_msg void OnAddRecord();
  afx_msg void OnChangeLoginPassword();
  afx_msg void OnAbout();
  afx_msg void OnDeleteRecord();
  afx_msg void OnNewRecord();
  afx_msg LRESULT OnReloadList(WPARAM, LPARAM);
  afx_msg LRESULT OnRefuseStaleEdit(WPARAM, LPARAM);
  afx_msg LRESULT OnNewRecordStored(WPARAM, LPARAM rowId);
  afx_msg void OnCustomDrawList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  // The keyboard (vault_keys.cpp).
  afx_msg void OnKeyDownList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSetFocusList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDeleteAllRows(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg LRESULT OnContextMenu(WPARAM window, LPARAM point);
  // The size (vault_resize.cpp): WM_SIZE (type, client width and height)
  // lays the parts out; WM_GETMINMAXINFO (0, MINMAXINFO*) keeps the design's
  // size the smallest.
  afx_msg LRESULT OnSizeWindow(WPARAM type, LPARAM size);
  afx_msg LRESULT OnGetMinMaxInfo(WPARAM, LPARAM info);
  // The lock (vault_lock.cpp).
  afx_msg LRESULT OnSessionChange(WPARAM event, LPARAM session);
  afx_msg LRESULT OnPowerBroadcast(WPARAM event, LPARAM);
  afx_msg LRESULT OnLockVault(WPARAM, LPARAM);

  DECLARE_MESSAGE_MAP()

 private:
  friend class VaultWindowProbe;  // the benchmark times the window's own steps
  friend class CVaultLock;        // closes and reopens what the window shows
  friend class CRecordTransfer;   // import and export reload the list (record_transfer.h)

  // Reloads every row from the store, in store order, and answers a read
  // that failed.
  void FillList();
  // Reads every record into the rows, in store order. A read that meets a
  // busy file (kReadUnavailable) keeps the rows that were shown, marked as
  // not current, until a read works. An empty list fills while the file is
  // read (CRecordNameReader); a read that fails part way leaves it empty.
  ReadOutcome ReadRows();
  // The same, the rows read then in the keyword's order, as typing the
  // keyword puts them.
  ReadOutcome ReadRowsInKeywordOrder();
  // Marks the rows shown as not current; returns kReadUnavailable.
  ReadOutcome KeepStaleRows();
  // Tells the user about a read that stopped short, and does what the
  // answer asks (read again after a rescue, or end the window).
  void AnswerRead(ReadOutcome outcome);
  // While the rows are not current: TRUE, after saying why no edit can act
  // on them; otherwise FALSE.
  BOOL RefuseStaleRows();
  // A click on the list or the add button, or a key in the list or the
  // search field, while the rows are not current: a click tries the read
  // again first, and is used up by it (TRUE: the list it aimed at has moved,
  // or is refused); keys go on at once, and the read is tried when typing
  // pauses, so that a file still held costs one wait per pause, not one
  // per key.
  BOOL RetryStaleRows(const MSG* msg);
  // Reads the rows again after they were not current; a read that works
  // shows them in the keyword's order, as they stood, and is answered.
  ReadOutcome ReadStaleRowsAgain();
  // Frees every row's ROWDATA and deletes the rows.
  void ClearList();
  // Ends an open cell editor as Esc ends it: nothing stored, nothing asked.
  void EndCellEditAsEscape();
  // Appends the new-record row with its placeholders.
  void AppendNewRecordRow();
  // Inserts row `row` with `name` in column 0, `userName` and `password` in
  // columns 1 and 2, and a new ROWDATA {row, rowId}; returns the row's
  // index, or -1 when the list took none.
  int InsertRow(int row, const wchar_t* name, const wchar_t* userName, const wchar_t* password, int rowId);
  // ReadRows, noting of each row read whether its name holds the keyword
  // (by the row's index; none noted when keywordMatches is null).
  ReadOutcome FillRows(std::vector<bool>* keywordMatches);
  ROWDATA* RowData(int row) const { return reinterpret_cast<ROWDATA*>(m_list.GetItemData(row)); }
  bool IsNewRecordRow(int row) const;
  // The new-record row's index, or -1 when there is none.
  int FindNewRecordRow() const;
  // Opens the name cell of `row` for editing, once the messages before have run.
  void BeginNameEdit(int row);
  // The row of the record with this row id (-1: the new-record row), looked
  // for first at `hint`; -1 when no row holds it.
  int FindRecordRow(int rowId, int hint) const;
  // The rows of records `rowIds`, in one pass over the list (-1: not there).
  std::vector<int> FindRecordRows(const std::vector<int>& rowIds) const;

  // Where a button last went down on the list, noted before the list handles
  // the press: the list may scroll the row pressed into view before it
  // reports the click, and the click acts on what was under the pointer.
  struct ListPress {
    UINT button;  // WM_LBUTTONDOWN or WM_RBUTTONDOWN; 0: none noted
    CPoint point;
    CPoint origin;  // RowsOrigin() then
    bool onCell;
    int row;
    int column;
    int rowId;
  };
  enum class ClickTarget { kCell, kEmptySpace, kGone };
  // The top left corner of row 0 (list client coordinates), which moves as
  // the list scrolls; INT_MIN, INT_MIN when the list has no rows.
  CPoint RowsOrigin() const;
  // From the window's pre-translation: notes a press of `msg` on the list.
  void NoteListPress(const MSG* msg);
  // What the click `click` of `button` acts on: the cell under the press
  // that began it (row and column; kGone when its record has left the list
  // since), or empty space. `click`'s point becomes the press's point.
  ClickTarget TakeClickTarget(UINT button, NMITEMACTIVATE& click, int& row, int& column);
  // After Tab or Shift+Tab into the list: its focused row shows, selected.
  void ShowListFocus();
  void ScrollIntoView(int row) { m_list.EnsureVisible(row, FALSE); }
  // The keyword ordering: rows whose name holds g_strKeyword first, the
  // new-record row last; without a keyword, ascending row id.
  void OrderByKeyword();
  void ShowPopupMenu(UINT menuId, CPoint point);

  HICON m_hIcon;
  // The rows are what the last read that worked showed; the store could not
  // be read since (greyed; no edit acts on them).
  bool m_bRowsStale = false;
  ListPress m_press{};
  CVaultLayout m_layout;
  CCellEdit m_editName;
  CCellEdit m_editUserName;
  CCellEdit m_editPassword;
  CVaultLock m_lock{*this};
};

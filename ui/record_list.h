// The rows of the main window's record list: one row per record (its name,
// then masks for the user name and the password) and at most one new-record
// row, last, each with its ROWDATA, which this class allocates and frees.
// It fills the rows from the store (an empty list while the store is read,
// record_name_reader.h), orders them by the search keyword, finds rows by
// their records' row ids, and keeps the rows of the last read that worked,
// greyed, while the file cannot be read, reading again when the user clicks
// or pauses typing.
//
// The list control is the window's (bound to it by the dialog's data
// exchange); this class works on its rows, never on its window.
#pragma once

#include "framework/dialog.h"
#include "framework/list_ctrl.h"
#include "store/password_store.h"
#include "ui/record_rows.h"

#include <vector>

// The main window's timer that reads the file again once typing in the list
// or the search field pauses, while the rows are not current.
constexpr UINT_PTR kStaleRetryTimer = 1;
// Sets how long typing must pause before that read (400 ms unless set);
// returns what it was. For tests that end the pause themselves.
UINT SetStaleRetryPause(UINT milliseconds);

class CRecordList {
 public:
  // The rows of `list`, shown in `window` (the list's parent), which a store
  // that can no longer be read ends.
  CRecordList(CListCtrl& list, CDialog& window) : m_list(list), m_window(window) {}
  CRecordList(const CRecordList&) = delete;
  CRecordList& operator=(const CRecordList&) = delete;

  CListCtrl& Control() const { return m_list; }

  // --- reading the store ---
  // Reloads every row from the store, in store order, and answers a read
  // that failed.
  void FillList();
  // Reads every record into the rows, in store order. A read that meets a
  // busy file (kReadUnavailable) keeps the rows that were shown, marked as
  // not current, until a read works. An empty list fills while the file is
  // read (CRecordNameReader); a read that fails part way leaves it empty.
  ReadOutcome Read();
  // The same, the rows read then in the keyword's order, as typing the
  // keyword puts them.
  ReadOutcome ReadInKeywordOrder();
  // Tells the user about a read that stopped short, and does what the
  // answer asks (read again after a rescue, or end the window).
  void AnswerRead(ReadOutcome outcome);

  // --- the rows ---
  // Frees every row's ROWDATA and deletes the rows.
  void ClearList();
  // ClearList, and the rows' not being current is forgotten: no read waits for
  // a pause in typing.
  void Empty();
  // Appends the new-record row with its placeholders.
  void AppendNewRecordRow();
  // The row's item data (null: none).
  ROWDATA* RowData(int row) const { return reinterpret_cast<ROWDATA*>(m_list.GetItemData(row)); }
  bool IsNewRecordRow(int row) const;
  // The new-record row's index, or -1 when there is none.
  int FindNewRecordRow() const;
  // The row of the record with this row id (-1: the new-record row), looked
  // for first at `hint`; -1 when no row holds it.
  int FindRecordRow(int rowId, int hint) const;
  // The rows of records `rowIds`, in one pass over the list (-1: not there).
  std::vector<int> FindRecordRows(const std::vector<int>& rowIds) const;
  // Scrolls the list until the whole row shows.
  void ScrollIntoView(int row) { m_list.EnsureVisible(row, FALSE); }
  // The keyword ordering: rows whose name holds g_strKeyword first, the
  // new-record row last; without a keyword, ascending row id.
  void OrderByKeyword();

  // --- rows that are not current ---
  // While the rows are not current: TRUE, after saying why no edit can act
  // on them; otherwise FALSE.
  BOOL RefuseStaleRows();
  // From the window's pre-translation: a click on the list or the add
  // button, or a key in the list or the search field, while the rows are
  // not current. A click tries the read again first, and is used up by it
  // (TRUE: the list it aimed at has moved, or is refused); keys go on at
  // once, and the read is tried when typing pauses, so that a file still
  // held costs one wait per pause, not one per key.
  BOOL RetryStaleRows(const MSG* msg);
  // The window's timers: TRUE when `id` was the pause in typing's.
  BOOL OnTimer(UINT_PTR id);
  // NM_CUSTOMDRAW of the list: rows that are not current are drawn grey.
  void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) const;

 private:
  // Marks the rows shown as not current; returns kReadUnavailable.
  ReadOutcome KeepStaleRows();
  // Reads the rows again after they were not current; a read that works
  // shows them in the keyword's order, as they stood, and is answered.
  ReadOutcome ReadStaleRowsAgain();
  // Inserts row `row` with `name` in column 0, `userName` and `password` in
  // columns 1 and 2, and a new ROWDATA {row, rowId}; returns the row's
  // index, or -1 when the list took none.
  int InsertRow(int row, const wchar_t* name, const wchar_t* userName, const wchar_t* password, int rowId);
  // Read, noting of each row read whether its name holds the keyword (by
  // the row's index; none noted when keywordMatches is null).
  ReadOutcome FillRows(std::vector<bool>* keywordMatches);

  CListCtrl& m_list;
  CDialog& m_window;
  // The rows are what the last read that worked showed; the store could not
  // be read since (greyed; no edit acts on them).
  bool m_bRowsStale = false;
};

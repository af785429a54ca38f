// Where a mouse button last went down on the record list, noted before the
// list handles the press: the list may scroll the row pressed into view (or
// a commit the press caused may reload the rows) before it reports the
// click, and the click acts on what was under the pointer.
#pragma once

#include "framework/list_ctrl.h"

class CRecordList;

class CListPress {
 public:
  enum class Target { kCell, kEmptySpace, kGone };

  explicit CListPress(CRecordList& rows) : m_rows(rows) {}
  CListPress(const CListPress&) = delete;
  CListPress& operator=(const CListPress&) = delete;

  // From the window's pre-translation: notes a press of `msg` on the list.
  void Note(const MSG* msg);
  // What the click `click` of `button` (WM_LBUTTONDOWN or WM_RBUTTONDOWN)
  // acts on: the cell under the press that began it (row and column; kGone
  // when its record has left the list since), or empty space. `click`'s
  // point becomes the press's point.
  Target TakeClickTarget(UINT button, NMITEMACTIVATE& click, int& row, int& column);
  // The press was on the new-record row, whose commit has just stored it as
  // the record `rowId`: the click that follows acts on that record.
  void OnNewRecordStored(int rowId);
  // No press is noted any more.
  void Forget() { m_press.button = 0; }

 private:
  struct Press {
    UINT button;  // WM_LBUTTONDOWN or WM_RBUTTONDOWN; 0: none noted
    CPoint point;
    CPoint origin;  // RowsOrigin() then
    bool onCell;
    int row;
    int column;
    int rowId;
  };
  // The top left corner of row 0 (list client coordinates), which moves as
  // the list scrolls; INT_MIN, INT_MIN when the list has no rows.
  CPoint RowsOrigin() const;

  CRecordList& m_rows;
  Press m_press{};
};

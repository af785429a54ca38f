#include "ui/list_press.h"

#include "ui/cell_edit.h"
#include "ui/record_list.h"
#include "ui/record_texts.h"

#include <windowsx.h>

#include <climits>

namespace {

// The row id noted for a row without item data.
constexpr int kNoRowData = INT_MIN;
// RowsOrigin() of a list without rows.
constexpr int kNoOrigin = INT_MIN;

}  // namespace

void CListPress::Note(const MSG* msg) {
  CListCtrl& list = m_rows.Control();
  if (msg->hwnd != list.m_hWnd) return;
  UINT button = 0;
  if (msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONDBLCLK) button = WM_LBUTTONDOWN;
  if (msg->message == WM_RBUTTONDOWN || msg->message == WM_RBUTTONDBLCLK) button = WM_RBUTTONDOWN;
  if (!button) return;
  NMITEMACTIVATE press{};
  press.ptAction = CPoint(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam));
  m_press = Press{button, press.ptAction, RowsOrigin(), false, -1, -1, kNewRecordRowId};
  int row = -1;
  int column = -1;
  if (!HitTestCell(&list, &press, row, column)) return;
  m_press.onCell = true;
  m_press.row = row;
  m_press.column = column;
  const ROWDATA* data = row >= 0 ? m_rows.RowData(row) : nullptr;
  m_press.rowId = data ? data->nRowId : kNoRowData;
}

CListPress::Target CListPress::TakeClickTarget(UINT button, NMITEMACTIVATE& click, int& row, int& column) {
  CListCtrl& list = m_rows.Control();
  // A click reported without a press noted (none came through this
  // window's loop) is taken at its own point.
  if (m_press.button != button) {
    if (!HitTestCell(&list, &click, row, column)) return Target::kEmptySpace;
    return row >= 0 ? Target::kCell : Target::kGone;
  }
  const Press press = m_press;
  m_press.button = 0;
  // Where the point pressed lies now: the list may have scrolled under it.
  const CPoint origin = RowsOrigin();
  click.ptAction = press.point;
  if (list.GetItemCount() > 0 && press.origin.x != kNoOrigin) {
    click.ptAction.x += origin.x - press.origin.x;
    click.ptAction.y += origin.y - press.origin.y;
  }
  if (!press.onCell) return Target::kEmptySpace;
  // A reload between the press and the click (after a deletion that the
  // press's focus change committed) moves the rows: the record counts.
  row = press.row >= 0 ? m_rows.FindRecordRow(press.rowId, press.row) : -1;
  column = press.column;
  return row >= 0 ? Target::kCell : Target::kGone;
}

void CListPress::OnNewRecordStored(int rowId) {
  if (m_press.button != 0 && m_press.onCell && m_press.rowId == kNewRecordRowId) m_press.rowId = rowId;
}

CPoint CListPress::RowsOrigin() const {
  const CListCtrl& list = m_rows.Control();
  CRect first;
  if (list.GetItemCount() == 0 || !list.GetItemRect(0, first, LVIR_BOUNDS)) return CPoint(kNoOrigin, kNoOrigin);
  return CPoint(first.left, first.top);
}

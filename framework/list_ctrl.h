// CListCtrl: a list-view control of a dialog, attached with DDX_Control. It
// does not own its window (the dialog does). The calls are the list-view
// messages of the same names; rows and columns are zero-based.
#pragma once

#include "framework/wnd.h"

#include <commctrl.h>

class CImageList;

// The header control of a report list.
class CHeaderCtrl : public CWnd {
 public:
  int GetItemCount() const { return Header_GetItemCount(m_hWnd); }
};

class CListCtrl : public CWnd {
 public:
  // --- attributes ---
  int GetItemCount() const { return ListView_GetItemCount(m_hWnd); }
  int GetTopIndex() const { return ListView_GetTopIndex(m_hWnd); }
  int GetCountPerPage() const { return ListView_GetCountPerPage(m_hWnd); }
  int GetColumnWidth(int column) const { return ListView_GetColumnWidth(m_hWnd, column); }
  // The header of a report list; null when the list has none. Valid while the list lives.
  CHeaderCtrl* GetHeaderCtrl() const;
  CString GetItemText(int row, int column) const;
  BOOL SetItemText(int row, int column, const wchar_t* text);
  DWORD_PTR GetItemData(int row) const;
  // LVM_GETITEM: what item->mask names, of the row item->iItem.
  BOOL GetItem(LVITEMW* item) const {
    return static_cast<BOOL>(::SendMessageW(m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item)));
  }
  BOOL SetItemData(int row, DWORD_PTR data);
  BOOL SetItemState(int row, UINT state, UINT mask);
  // The next row after `start` (-1: from the top) with the LVNI_* flags.
  int GetNextItem(int start, int flags) const { return ListView_GetNextItem(m_hWnd, start, flags); }
  BOOL GetItemRect(int row, LPRECT rect, UINT code) const { return ListView_GetItemRect(m_hWnd, row, rect, code); }
  DWORD SetExtendedStyle(DWORD style) {
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
  }
  // Hands `images` to the list (LVSIL_*); returns the list's previous one.
  HIMAGELIST SetImageList(CImageList* images, int kind);

  // --- operations ---
  int InsertColumn(int column, const wchar_t* heading, int format, int width, int subItem);
  // Inserts a row with `text` in column 0; returns its index, or -1.
  int InsertItem(int row, const wchar_t* text);
  // The same, with what `mask` (LVIF_*) names of the state, image and item
  // data set in the one message.
  int InsertItem(UINT mask, int row, const wchar_t* text, UINT state, UINT stateMask, int image, LPARAM data);
  BOOL DeleteAllItems() { return ListView_DeleteAllItems(m_hWnd); }
  BOOL EnsureVisible(int row, BOOL partialOk) { return ListView_EnsureVisible(m_hWnd, row, partialOk); }
  BOOL Scroll(CSize size) { return ListView_Scroll(m_hWnd, size.cx, size.cy); }
  // The row under `point` (client coordinates), or -1.
  int HitTest(CPoint point) const;
  // LVM_SORTITEMS: `compare` gets the two rows' item data and `data`.
  BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data) { return ListView_SortItems(m_hWnd, compare, data); }

 private:
  mutable CHeaderCtrl m_header;  // a view of the list's header window
};

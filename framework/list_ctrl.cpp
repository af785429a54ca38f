#include "framework/list_ctrl.h"

#include "framework/image_list.h"

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
  m_header.m_hWnd = ListView_GetHeader(m_hWnd);
  return m_header.m_hWnd ? &m_header : nullptr;
}

CString CListCtrl::GetItemText(int row, int column) const {
  // The list copies at most the buffer's size; grow until the text fits.
  CString text;
  for (int size = 256;; size *= 2) {
    LVITEMW item{};
    item.iSubItem = column;
    item.cchTextMax = size;
    item.pszText = text.GetBuffer(size);
    const int copied = static_cast<int>(::SendMessageW(m_hWnd, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
    text.ReleaseBuffer(copied);
    if (copied < size - 1) return text;
  }
}

BOOL CListCtrl::SetItemText(int row, int column, const wchar_t* text) {
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<wchar_t*>(text);
  return static_cast<BOOL>(::SendMessageW(m_hWnd, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
}

DWORD_PTR CListCtrl::GetItemData(int row) const {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!::SendMessageW(m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return 0;
  return static_cast<DWORD_PTR>(item.lParam);
}

BOOL CListCtrl::SetItemData(int row, DWORD_PTR data) {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  item.lParam = static_cast<LPARAM>(data);
  return static_cast<BOOL>(::SendMessageW(m_hWnd, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::SetItemState(int row, UINT state, UINT mask) {
  LVITEMW item{};
  item.state = state;
  item.stateMask = mask;
  return static_cast<BOOL>(::SendMessageW(m_hWnd, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item)));
}

HIMAGELIST CListCtrl::SetImageList(CImageList* images, int kind) {
  return ListView_SetImageList(m_hWnd, images ? images->m_hImageList : nullptr, kind);
}

int CListCtrl::InsertColumn(int column, const wchar_t* heading, int format, int width, int subItem) {
  LVCOLUMNW col{};
  col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  col.fmt = format;
  col.cx = width;
  col.pszText = const_cast<wchar_t*>(heading);
  col.iSubItem = subItem;
  return static_cast<int>(::SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&col)));
}

int CListCtrl::InsertItem(int row, const wchar_t* text) { return InsertItem(LVIF_TEXT, row, text, 0, 0, 0, 0); }

int CListCtrl::InsertItem(UINT mask, int row, const wchar_t* text, UINT state, UINT stateMask, int image, LPARAM data) {
  LVITEMW item{};
  item.mask = mask;
  item.iItem = row;
  item.pszText = const_cast<wchar_t*>(text);
  item.state = state;
  item.stateMask = stateMask;
  item.iImage = image;
  item.lParam = data;
  return static_cast<int>(::SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

int CListCtrl::HitTest(CPoint point) const {
  LVHITTESTINFO info{};
  info.pt = point;
  return static_cast<int>(::SendMessageW(m_hWnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
}

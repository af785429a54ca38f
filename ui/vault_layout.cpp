#include "ui/vault_layout.h"

#include "res/resource.h"
#include "ui/window_placement.h"

#include <commctrl.h>

#include <algorithm>

namespace {

RECT ChildRect(HWND window, int id) {
  RECT rect{};
  const HWND child = ::GetDlgItem(window, id);
  ::GetWindowRect(child, &rect);
  ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void Resize(HWND child, int width, int height) {
  ::SetWindowPos(child, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The height of one line of `control`'s text.
int LineHeight(HWND control) {
  TEXTMETRICW metrics{};
  const HDC dc = ::GetDC(control);
  const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  return metrics.tmHeight + metrics.tmExternalLeading;
}

// The copy line, while it shows: below the list, which gives up its bottom
// strip for it.
HWND ShownCopyNotice(HWND window) {
  const HWND notice = ::GetDlgItem(window, IDC_COPY_NOTICE);
  return notice && (::GetWindowLongW(notice, GWL_STYLE) & WS_VISIBLE) ? notice : nullptr;
}

}  // namespace

void CVaultLayout::Attach(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  m_designWindow = {rect.right - rect.left, rect.bottom - rect.top};
  ::GetClientRect(window, &rect);
  m_designClient = {rect.right, rect.bottom};
  m_listRect = ChildRect(window, IDC_RECORD_LIST);
  m_searchRect = ChildRect(window, IDC_SEARCH);
  m_bAttached = true;
  if (m_pszPlacementKey) RestoreWindowPlacement(window, m_pszPlacementKey, m_designWindow);
}

void CVaultLayout::Detach(HWND window) {
  if (m_bAttached && m_pszPlacementKey) SaveWindowPlacement(window, m_pszPlacementKey);
  m_bAttached = false;
}

void CVaultLayout::Apply(HWND window, int cx, int cy) {
  if (!m_bAttached) return;
  const int dx = std::max(0, cx - static_cast<int>(m_designClient.cx));
  const int dy = std::max(0, cy - static_cast<int>(m_designClient.cy));

  const HWND list = ::GetDlgItem(window, IDC_RECORD_LIST);
  RECT before{};
  ::GetWindowRect(list, &before);
  const int width = m_listRect.right - m_listRect.left + dx;
  int height = m_listRect.bottom - m_listRect.top + dy;
  if (const HWND notice = ShownCopyNotice(window)) {
    const int line = LineHeight(notice);
    const int gap = (line + 2) / 3;
    height -= line + gap;
    ::SetWindowPos(notice, nullptr, m_listRect.left, m_listRect.top + height + gap, width, line,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(notice, nullptr, TRUE);
  }
  Resize(list, width, height);
  // The name column takes what the list gained or gives back what it lost,
  // on top of any width the user gave it by dragging its border.
  const int gained = width - (before.right - before.left);
  const int nameWidth = ListView_GetColumnWidth(list, 0);
  if (gained != 0 && nameWidth > 0) ListView_SetColumnWidth(list, 0, std::max(0, nameWidth + gained));

  Resize(::GetDlgItem(window, IDC_SEARCH), m_searchRect.right - m_searchRect.left + dx,
         m_searchRect.bottom - m_searchRect.top);
  // A list that grew may have scrolled its rows and widened a column: what
  // it drew at the old size must not stay on screen.
  ::InvalidateRect(list, nullptr, TRUE);
}

void CVaultLayout::LimitTrackSize(MINMAXINFO* limits) const {
  if (m_designWindow.cx > 0) limits->ptMinTrackSize = {m_designWindow.cx, m_designWindow.cy};
}

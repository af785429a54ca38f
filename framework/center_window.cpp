#include "framework/wnd.h"

#include <algorithm>

namespace {

// The work area (the screen less the task bar) of the monitor that shows
// most of `window`.
RECT WorkAreaOf(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) return monitor.rcWork;
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

// The start of a length `size` centred on [low, high), moved back into
// [workLow, workHigh) as far as it fits.
LONG Centred(LONG low, LONG high, LONG size, LONG workLow, LONG workHigh) {
  const LONG start = low + (high - low - size) / 2;
  return std::max(workLow, std::min(start, workHigh - size));
}

}  // namespace

void CWnd::CenterWindow() {
  const HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  const bool overOwner = owner && ::IsWindowVisible(owner) && !::IsIconic(owner);
  const RECT work = WorkAreaOf(overOwner ? owner : m_hWnd);
  RECT over = work;
  if (overOwner) ::GetWindowRect(owner, &over);
  RECT rect{};
  ::GetWindowRect(m_hWnd, &rect);
  const LONG width = rect.right - rect.left;
  const LONG height = rect.bottom - rect.top;
  const LONG x = Centred(over.left, over.right, width, work.left, work.right);
  const LONG y = Centred(over.top, over.bottom, height, work.top, work.bottom);
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

#include "ui/window_placement.h"

#include <algorithm>

bool RestoreWindowPlacement(HWND window, const wchar_t* key, SIZE minimum) {
  WINDOWPLACEMENT placement{};
  DWORD type = 0;
  DWORD size = sizeof placement;
  if (::RegGetValueW(HKEY_CURRENT_USER, key, kPlacementValue, RRF_RT_REG_BINARY, &type, &placement, &size) !=
          ERROR_SUCCESS ||
      size != sizeof placement || placement.length != sizeof placement) {
    return false;
  }
  RECT& normal = placement.rcNormalPosition;
  normal.right = std::max(normal.right, normal.left + minimum.cx);
  normal.bottom = std::max(normal.bottom, normal.top + minimum.cy);
  if (!::MonitorFromRect(&normal, MONITOR_DEFAULTTONULL)) return false;
  const bool maximized = placement.showCmd == SW_SHOWMAXIMIZED ||
                         (placement.showCmd == SW_SHOWMINIMIZED && (placement.flags & WPF_RESTORETOMAXIMIZED));
  placement.showCmd = maximized ? SW_SHOWMAXIMIZED : SW_HIDE;
  placement.flags = 0;
  // The minimized place is the system's to choose; the maximized one is the screen's.
  placement.ptMinPosition = {-1, -1};
  placement.ptMaxPosition = {-1, -1};
  return ::SetWindowPlacement(window, &placement) != FALSE;
}

void SaveWindowPlacement(HWND window, const wchar_t* key) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!::GetWindowPlacement(window, &placement)) return;
  HKEY handle = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  ::RegSetValueExW(handle, kPlacementValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&placement), sizeof placement);
  ::RegCloseKey(handle);
}

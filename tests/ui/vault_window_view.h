// The main window's parts as a test sees them from outside its code: the
// record list, a cell's rectangle and the cell editor that is showing.
#pragma once

#include "res/resource.h"
#include "ui/dialog_driver.h"

#include <commctrl.h>

#include <cstdlib>
#include <vector>

inline HWND ListOf(HWND dialog) { return ::GetDlgItem(dialog, IDC_RECORD_LIST); }

// The DPI the suite runs at (ZARVIK_TEST_DPI; 96 unless set), and a length
// at 96 DPI scaled to it.
inline int TestDpi() {
  const char* dpi = std::getenv("ZARVIK_TEST_DPI");
  return dpi ? std::atoi(dpi) : USER_DEFAULT_SCREEN_DPI;
}
inline int AtTestDpi(int pixels) { return ::MulDiv(pixels, TestDpi(), USER_DEFAULT_SCREEN_DPI); }

// A cell's text, up to 511 characters.
inline CString CellText(HWND list, int row, int column) {
  wchar_t text[512] = {};
  ListView_GetItemText(list, row, column, text, _countof(text));
  return text;
}

// The names of the list's rows, top to bottom.
inline std::vector<CString> Names(HWND list) {
  std::vector<CString> names;
  for (int row = 0; row < ListView_GetItemCount(list); ++row) names.push_back(CellText(list, row, 0));
  return names;
}

inline RECT WindowRect(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return rect;
}

inline POINT Centre(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

// The cell's rectangle in the list's client coordinates.
inline RECT CellRect(HWND list, int row, int column) {
  RECT rect{};
  ListView_GetItemRect(list, row, &rect, LVIR_BOUNDS);
  for (int i = 0; i < column; ++i) rect.left += ListView_GetColumnWidth(list, i);
  rect.right = rect.left + ListView_GetColumnWidth(list, column);
  return rect;
}

// A person's click: the button's messages, through the window's own loop.
inline void PostClick(HWND list, POINT point, bool right) {
  const LPARAM at = MAKELPARAM(point.x, point.y);
  ::PostMessageW(list, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, at);
  ::PostMessageW(list, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
}

// The cell editor that is showing, if any (other than `except`).
inline HWND VisibleEditor(HWND dialog, HWND except = nullptr) {
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (child != except && _wcsicmp(WindowClass(child), L"Edit") == 0 && ::GetDlgCtrlID(child) != IDC_SEARCH &&
        ::IsWindowVisible(child)) {
      return child;
    }
  }
  return nullptr;
}

// The editor's rectangle in the list's client coordinates.
inline RECT EditorRectInList(HWND editor, HWND list) {
  RECT rect{};
  ::GetWindowRect(editor, &rect);
  ::MapWindowPoints(nullptr, list, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Keys pressed together on the keyboard, in order, then let go in reverse:
// real input, so that the system keeps the keys' state.
inline UINT PressKeys(const std::vector<WORD>& keys) {
  std::vector<INPUT> input;
  for (auto key = keys.begin(); key != keys.end(); ++key) {
    INPUT down{};
    down.type = INPUT_KEYBOARD;
    down.ki.wVk = *key;
    input.push_back(down);
  }
  for (auto key = keys.end(); key != keys.begin();) {
    INPUT up{};
    up.type = INPUT_KEYBOARD;
    up.ki.wVk = *--key;
    up.ki.dwFlags = KEYEVENTF_KEYUP;
    input.push_back(up);
  }
  return ::SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

// Text typed on the keyboard, character by character.
inline UINT TypeText(const wchar_t* text) {
  std::vector<INPUT> input;
  for (; *text; ++text) {
    for (DWORD flags : {KEYEVENTF_UNICODE, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP}) {
      INPUT key{};
      key.type = INPUT_KEYBOARD;
      key.ki.wScan = *text;
      key.ki.dwFlags = flags;
      input.push_back(key);
    }
  }
  return ::SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

// A person's click with the real mouse: the pointer moved onto `point`
// (`window`'s client coordinates), the button pressed and let go there.
inline UINT MouseClick(HWND window, POINT point, bool right = false) {
  ::ClientToScreen(window, &point);
  ::SetCursorPos(point.x, point.y);
  INPUT input[2] = {};
  input[0].type = INPUT_MOUSE;
  input[0].mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  input[1].type = INPUT_MOUSE;
  input[1].mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  return ::SendInput(2, input, sizeof(INPUT));
}

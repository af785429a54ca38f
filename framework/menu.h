// CMenu: owns a menu handle (destroyed with the object) unless it is only a
// view of a menu that belongs elsewhere (a pop-up of a loaded menu, a
// window's system menu).
#pragma once

#include "framework/cstring.h"

#include <windows.h>

class CWnd;

class CMenu {
 public:
  CMenu() = default;
  ~CMenu() { DestroyMenu(); }
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;

  // The menu resource `id` of the program's module; fails if a menu is held.
  BOOL LoadMenu(UINT id);
  // A new, empty pop-up menu; fails if a menu is held.
  BOOL CreatePopupMenu();
  BOOL DestroyMenu();
  // The pop-up at `position`, as a view valid while this menu lives (null if none).
  CMenu* GetSubMenu(int position);
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const wchar_t* text = nullptr) {
    return ::AppendMenuW(m_hMenu, flags, id, text);
  }
  // Shows the menu as a pop-up at `x`, `y` (screen) and returns when it closes;
  // the chosen command goes to `owner` as WM_COMMAND, or with TPM_RETURNCMD
  // is returned (0: none chosen).
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner);

 private:
  friend CMenu* AfxGetSystemMenu(CWnd* window);

  bool m_bOwned = true;
  CMenu* m_pSubMenu = nullptr;  // the view GetSubMenu handed out
};

// The window's system menu as a view owned by nobody (null if it has none).
// Valid until the next call.
CMenu* AfxGetSystemMenu(CWnd* window);

// What TrackPopupMenu would show: the menu's first command, where, and how.
struct PopupMenuRequest {
  UINT firstCommand;
  int x;
  int y;
  UINT flags;
  HWND owner;
  HMENU menu;  // the menu itself, valid while the hook runs
};

// With a hook set (for tests), TrackPopupMenu shows nothing: the hook's
// answer, a command id or 0 for none, is posted to the owner as the command
// chosen (with TPM_RETURNCMD, returned instead). Returns the previous hook; null removes the hook.
using PopupMenuHook = UINT (*)(const PopupMenuRequest&);
PopupMenuHook AfxSetPopupMenuHook(PopupMenuHook hook);

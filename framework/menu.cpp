#include "framework/menu.h"

#include "framework/win_app.h"
#include "framework/wnd.h"

namespace {

PopupMenuHook g_popupMenuHook = nullptr;

}  // namespace

BOOL CMenu::LoadMenu(UINT id) {
  if (m_hMenu) return FALSE;
  m_hMenu = ::LoadMenuW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(id));
  m_bOwned = true;
  return m_hMenu != nullptr;
}

BOOL CMenu::CreatePopupMenu() {
  if (m_hMenu) return FALSE;
  m_hMenu = ::CreatePopupMenu();
  m_bOwned = true;
  return m_hMenu != nullptr;
}

BOOL CMenu::DestroyMenu() {
  delete m_pSubMenu;
  m_pSubMenu = nullptr;
  const HMENU menu = m_hMenu;
  m_hMenu = nullptr;
  return menu && m_bOwned && ::DestroyMenu(menu);
}

CMenu* CMenu::GetSubMenu(int position) {
  const HMENU sub = ::GetSubMenu(m_hMenu, position);
  if (!sub) return nullptr;
  if (!m_pSubMenu) m_pSubMenu = new CMenu;
  m_pSubMenu->m_hMenu = sub;
  m_pSubMenu->m_bOwned = false;
  return m_pSubMenu;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner) {
  const HWND ownerWindow = owner ? owner->m_hWnd : nullptr;
  if (g_popupMenuHook) {
    const UINT command = g_popupMenuHook({::GetMenuItemID(m_hMenu, 0), x, y, flags, ownerWindow, m_hMenu});
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(command);
    if (command) ::PostMessageW(ownerWindow, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return TRUE;
  }
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, ownerWindow, nullptr);
}

CMenu* AfxGetSystemMenu(CWnd* window) {
  static CMenu view;
  view.m_bOwned = false;
  view.m_hMenu = window ? ::GetSystemMenu(window->m_hWnd, FALSE) : nullptr;
  return view.m_hMenu ? &view : nullptr;
}

PopupMenuHook AfxSetPopupMenuHook(PopupMenuHook hook) {
  PopupMenuHook previous = g_popupMenuHook;
  g_popupMenuHook = hook;
  return previous;
}

#include "framework/front_window.h"

#include "framework/win_app.h"

namespace {

struct OwnedSearch {
  HWND owner;
  HWND found;
};

BOOL CALLBACK FindOwned(HWND window, LPARAM param) {
  OwnedSearch* search = reinterpret_cast<OwnedSearch*>(param);
  if (window == search->owner || !::IsWindowVisible(window)) return TRUE;
  if (::GetWindow(window, GW_OWNER) != search->owner) return TRUE;
  search->found = window;
  return FALSE;
}

// A visible top-level window of this thread that `owner` owns (null: one
// without an owner).
HWND VisibleWindowOwnedBy(HWND owner) {
  OwnedSearch search{owner, nullptr};
  ::EnumThreadWindows(::GetCurrentThreadId(), FindOwned, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

HWND AfxGetFrontWindow() {
  const CWinApp* app = AfxGetApp();
  HWND front = app && app->m_pMainWnd ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
  if (!front) front = VisibleWindowOwnedBy(nullptr);
  // Each modal window disables its owner; a chain longer than this is a loop.
  for (int depth = 0; front && !::IsWindowEnabled(front) && depth < 32; ++depth) {
    const HWND next = VisibleWindowOwnedBy(front);
    if (!next) break;
    front = next;
  }
  return front;
}

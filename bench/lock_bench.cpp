// The lock and the unlock of the main window over many stored records, with
// the engine configured as the program configures it. The window runs
// modally as in the program; each round sends it the session's lock, and
// answers the login with the right password:
//   lock:   from the session's message to the login dialog shown (as it
//           is activated; of it, the closing: list emptied, window hidden,
//           store closed);
//   unlock: from the right password's OK to the main window shown again
//           (the key's check on the file, the list read again and ordered
//           by the keyword, the view put back).
// Under Wine's null graphics driver nothing is drawn: the figures are the
// program's own work.
//
// Usage: lock_bench [N]   (record count; 10000 by default)
#include "bench_support.h"
#include "bench_vault.h"
#include "codec/wiping_allocator.h"
#include "framework/cstring_array.h"
#include "res/resource.h"
#include "store/password_store.h"
#include "store/vault_globals.h"
#include "ui/vault_dlg.h"

#include <windows.h>

#include <commctrl.h>
#include <wtsapi32.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kDefaultRecords = 10000;
constexpr int kRounds = 7;
const wchar_t kPassword[] = L"bench password 竹影";

void print(const char* step, const Timing& t) {
  std::printf("  %-44s %9.1f %9.1f %9.1f\n", step, t.mean(), t.best, t.worst);
}

CString recordName(int i) {
  CString name;
  name.Format(i % 4 == 0 ? L"Mail account %05d" : L"site-%05d.example.com", i);
  return name;
}

CVaultDlg* g_window = nullptr;
HWND g_main = nullptr;
HWND g_login = nullptr;
int g_round = 0;
double g_lockStart = 0;
double g_unlockStart = 0;
Timing g_lock;
Timing g_close;
Timing g_unlock;

void CALLBACK lockRound(HWND, UINT, UINT_PTR, DWORD);

// The activation of the login as it shows, and of the main window as it
// shows again. (A hook on every message sent would cost more than the
// list's own work under Wine.)
LRESULT CALLBACK watchShowing(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    const HWND window = reinterpret_cast<HWND>(wParam);
    if (GetDlgItem(window, IDC_LOGIN_PASSWORD) && g_lockStart > 0) {
      g_lock.add(nowMs() - g_lockStart);
      g_lockStart = 0;
      g_login = window;
    } else if (window == g_main && g_unlockStart > 0) {
      g_unlock.add(nowMs() - g_unlockStart);
      g_unlockStart = 0;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Once the login shows: the right password.
void CALLBACK answerLogin(HWND, UINT, UINT_PTR id, DWORD) {
  if (!g_login || !IsWindowVisible(g_login)) return;
  KillTimer(nullptr, id);
  const HWND login = g_login;
  g_login = nullptr;
  SetDlgItemTextW(login, IDC_LOGIN_PASSWORD, kPassword);
  g_unlockStart = nowMs();
  SendMessageW(login, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(login, IDOK)));
}

void CALLBACK lockRound(HWND, UINT, UINT_PTR id, DWORD) {
  if (!IsWindowVisible(g_main) || g_unlockStart > 0) return;
  KillTimer(nullptr, id);
  if (g_round++ == kRounds) {
    PostMessageW(g_main, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return;
  }
  g_lockStart = nowMs();
  SendMessageW(g_main, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
  g_close.add(nowMs() - g_lockStart);
  SetTimer(nullptr, 0, 1, answerLogin);
  SetTimer(nullptr, 0, 1, lockRound);
}

// The window as a person leaves it: a keyword typed, scrolled down, a row
// selected; then the rounds begin.
void CALLBACK firstRound(HWND, UINT, UINT_PTR id, DWORD) {
  g_main = g_window->m_hWnd;
  if (!g_main || !IsWindowVisible(g_main)) return;
  KillTimer(nullptr, id);
  SetDlgItemTextW(g_main, IDC_SEARCH, L"mail");
  const HWND list = GetDlgItem(g_main, IDC_RECORD_LIST);
  ListView_EnsureVisible(list, 4000, FALSE);
  ListView_SetItemState(list, 4000, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SetTimer(nullptr, 0, 1, lockRound);
}

}  // namespace

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::atoi(argv[1]) : kDefaultRecords;
  if (records <= 0) {
    std::printf("usage: lock_bench [record count]\n");
    return 2;
  }
  installWipingAllocator();
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  const CString folder = makeBenchVault("lock_bench", L"lock-bench", kPassword, records, recordName);
  if (folder.IsEmpty()) return 1;

  const HHOOK hook = SetWindowsHookExW(WH_CBT, watchShowing, nullptr, GetCurrentThreadId());
  {
    CVaultDlg window;
    g_window = &window;
    SetTimer(nullptr, 0, 1, firstRound);
    window.DoModal();
  }
  UnhookWindowsHookEx(hook);
  std::printf("lock and unlock, %d records, %d rounds\n", records, kRounds);
  std::printf("  %-44s %9s %9s %9s\n", "step", "mean ms", "best ms", "worst ms");
  print("lock (message -> login showing)", g_lock);
  print("  of it: closing (list, window, store)", g_close);
  print("unlock (right password -> window showing)", g_unlock);
  delete g_pStore;
  g_pStore = nullptr;
  removeFolder(folder);
  return 0;
}

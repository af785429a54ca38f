#include "ui/vault_lock.h"

#include "framework/message_box.h"
#include "framework/win_app.h"
#include "res/resource.h"
#include "store/password_store.h"
#include "store/vault_globals.h"
#include "ui/backup_notices.h"
#include "ui/clipboard_guard.h"
#include "ui/deleted_records.h"
#include "ui/login_dlg.h"
#include "ui/record_list.h"
#include "ui/vault_window.h"

#include <wtsapi32.h>

#include <algorithm>
#include <climits>

namespace {

// The row id noted where no row stood.
constexpr int kNoRow = INT_MIN;
// How long the lock waits before it looks again whether what was open has ended.
constexpr UINT kRetryMilliseconds = 50;
// The most minutes the setting is taken at (about 24 days: the tick count's range).
constexpr DWORD kMostMinutes = 35000;

DWORD g_idleLimit = kIdleLimitFromSettings;
HHOOK g_inputHook = nullptr;
DWORD g_lastInput = 0;  // the tick count at the last key or click in the thread's windows

DWORD ReadLockAfterMinutes() {
  DWORD minutes = 0;
  DWORD size = sizeof minutes;
  if (::RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kLockAfterMinutesValue, RRF_RT_REG_DWORD, nullptr, &minutes,
                     &size) != ERROR_SUCCESS) {
    return kDefaultLockAfterMinutes;
  }
  return std::min(minutes, kMostMinutes);
}

// Whether a session change (WM_WTSSESSION_CHANGE's wParam) or a power event
// (WM_POWERBROADCAST's wParam) locks the vault.
bool SessionChangeLocks(WPARAM event) {
  // Fast user switching disconnects the console session.
  return event == WTS_SESSION_LOCK || event == WTS_CONSOLE_DISCONNECT || event == WTS_REMOTE_DISCONNECT;
}

bool PowerEventLocks(WPARAM event) { return event == PBT_APMSUSPEND; }

// How often the idle watch looks: a quarter of the limit, at least once a
// second (a limit shortened meanwhile is seen within a second).
UINT CheckPeriod(DWORD limit) { return static_cast<UINT>(std::clamp<DWORD>(limit / 4, 50, 1000)); }

bool IsKeyOrClick(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_NCXBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: return true;
    default: return false;
  }
}

// Sees every message any loop of the thread takes from the queue: the
// window's own, a dialog's, a message box's or a menu's.
LRESULT CALLBACK NoteInput(int code, WPARAM removal, LPARAM param) {
  if (code == HC_ACTION && removal == PM_REMOVE && IsKeyOrClick(reinterpret_cast<const MSG*>(param)->message)) {
    g_lastInput = ::GetTickCount();
  }
  return ::CallNextHookEx(g_inputHook, code, removal, param);
}

// A dialog of ours over the main window (the change-password dialog, the
// about box) closes as its Cancel closes it.
BOOL CALLBACK CancelDialog(HWND window, LPARAM mainWindow) {
  if (window == reinterpret_cast<HWND>(mainWindow) || !CWnd::FromHandlePermanent(window)) return TRUE;
  wchar_t windowClass[16] = {};
  ::GetClassNameW(window, windowClass, _countof(windowClass));
  if (wcscmp(windowClass, L"#32770") == 0) {
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
  return TRUE;
}

}  // namespace

bool LocksOnMinimize() {
  DWORD value = 0;
  DWORD size = sizeof value;
  return ::RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kLockOnMinimizeValue, RRF_RT_REG_DWORD, nullptr, &value,
                        &size) == ERROR_SUCCESS &&
         value == 1;
}

DWORD IdleLockMilliseconds() {
  if (g_idleLimit != kIdleLimitFromSettings) return g_idleLimit;
  return ReadLockAfterMinutes() * 60 * 1000;
}

DWORD SetIdleLockLimit(DWORD milliseconds) {
  const DWORD previous = g_idleLimit;
  g_idleLimit = milliseconds;
  return previous;
}

CVaultLock::CVaultLock(CVaultWindow& vault) : m_vault(vault), m_window(vault.Dialog()) {}

CVaultLock::~CVaultLock() { StopIdleWatch(); }

void CVaultLock::OnSessionChange(WPARAM event) {
  if (SessionChangeLocks(event)) Request(LockReason::kSessionLocked);
}

void CVaultLock::OnPowerEvent(WPARAM event) {
  if (PowerEventLocks(event)) Request(LockReason::kSuspending);
}

void CVaultLock::OnMinimized() {
  if (m_state == State::kOpen && LocksOnMinimize()) Request(LockReason::kByHand);
}

void CVaultLock::Start() {
  ::WTSRegisterSessionNotification(m_window.m_hWnd, NOTIFY_FOR_THIS_SESSION);
  StartIdleWatch();
}

void CVaultLock::Stop() {
  StopIdleWatch();
  m_window.KillTimer(kLockRetryTimer);
  ::WTSUnRegisterSessionNotification(m_window.m_hWnd);
}

void CVaultLock::StartIdleWatch() {
  m_nIdleLimit = IdleLockMilliseconds();
  if (m_nIdleLimit == 0) return;
  if (!g_inputHook) g_inputHook = ::SetWindowsHookExW(WH_GETMESSAGE, NoteInput, nullptr, ::GetCurrentThreadId());
  g_lastInput = ::GetTickCount();
  m_window.SetTimer(kIdleLockTimer, CheckPeriod(m_nIdleLimit));
}

void CVaultLock::StopIdleWatch() {
  if (m_window.m_hWnd) m_window.KillTimer(kIdleLockTimer);
  if (g_inputHook) ::UnhookWindowsHookEx(g_inputHook);
  g_inputHook = nullptr;
}

// A test's limit counts at once; the setting as it was read.
DWORD CVaultLock::IdleLimit() const { return g_idleLimit != kIdleLimitFromSettings ? g_idleLimit : m_nIdleLimit; }

BOOL CVaultLock::OnTimer(UINT_PTR id) {
  if (id == kIdleLockTimer) {
    const DWORD limit = IdleLimit();
    if (limit != 0 && ::GetTickCount() - g_lastInput >= limit) Request(LockReason::kIdle);
    return TRUE;
  }
  if (id == kLockRetryTimer) {
    m_window.KillTimer(kLockRetryTimer);
    OnLockMessage();
    return TRUE;
  }
  return FALSE;
}

void CVaultLock::Request(LockReason reason) {
  if (m_state != State::kOpen) return;
  m_state = State::kEnding;
  m_strReason = LockReasonLine(reason, IdleLimit());
  m_bClosed = false;
  StopIdleWatch();
  EndWhatIsOpen();
  if (NothingModalOpen()) Close();
  m_window.PostMessage(WM_LOCK_VAULT);
}

void CVaultLock::OnLockMessage() {
  if (m_state != State::kEnding) return;
  if (!NothingModalOpen()) {
    // Whatever opened since (a notice after the answer) ends too; the
    // window's loop comes back to the lock a moment later.
    EndWhatIsOpen();
    m_window.SetTimer(kLockRetryTimer, kRetryMilliseconds);
    return;
  }
  if (!m_bClosed) {
    EndWhatIsOpen();  // an editor that a notice kept open
    Close();
  }
  LogIn();
}

void CVaultLock::EndWhatIsOpen() {
  ::EndMenu();
  AfxEndMessageBoxes();
  ::EnumThreadWindows(::GetCurrentThreadId(), CancelDialog, reinterpret_cast<LPARAM>(m_window.m_hWnd));
  // An edit whose question was showing ends itself once the answer is in.
  if (AfxIsMessageBoxOpen()) return;
  m_vault.EndCellEditAsEscape();
}

bool CVaultLock::NothingModalOpen() const {
  if (!m_window.m_hWnd || !::IsWindowEnabled(m_window.m_hWnd) || AfxIsMessageBoxOpen()) return false;
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  const DWORD modal = GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE | GUI_INMOVESIZE;
  return !::GetGUIThreadInfo(::GetCurrentThreadId(), &info) || (info.flags & modal) == 0;
}

void CVaultLock::Close() {
  CRecordList& records = m_vault.Records();
  CListCtrl& list = records.Control();
  const auto recordAt = [&](int row) {
    const ROWDATA* data = row >= 0 && row < list.GetItemCount() ? records.RowData(row) : nullptr;
    return data ? data->nRowId : kNoRow;
  };
  m_view.placement = WINDOWPLACEMENT{};
  m_view.placement.length = sizeof m_view.placement;
  ::GetWindowPlacement(m_window.m_hWnd, &m_view.placement);
  m_window.GetDlgItem(IDC_SEARCH)->GetWindowText(m_view.search);
  m_view.topRowId = list.GetItemCount() > 0 ? recordAt(list.GetTopIndex()) : kNoRow;
  m_view.focusedRowId = recordAt(list.GetNextItem(-1, LVNI_FOCUSED));
  m_view.selectedRowIds.clear();
  for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED)) {
    m_view.selectedRowIds.push_back(recordAt(row));
  }
  const HWND focus = ::GetFocus();
  m_view.focusedControl = focus && ::IsChild(m_window.m_hWnd, focus) ? ::GetDlgCtrlID(focus) : 0;

  ClearSecretFromClipboard();
  m_window.ShowWindow(SW_HIDE);
  records.Empty();
  m_vault.ForgetListPress();
  m_window.GetDlgItem(IDC_SEARCH)->SetWindowText(L"");
  // The connection closes: the engine's cache, the key and the codec's copy
  // of page 1 are wiped on their way out.
  delete g_pStore;
  g_pStore = nullptr;
  // What an undo would have put back goes with the vault.
  WipeDeletedRecords();
  // The login counts afresh, and so do the exports once it has opened the vault.
  m_exportTries.Reset();
  m_bClosed = true;
}

void CVaultLock::LogIn() {
  m_state = State::kLoggingIn;
  // While the login shows, it is the program's front window, as at start-up:
  // its questions belong to it, and a second start brings it forward.
  CWinApp* app = AfxGetApp();
  CWnd* mainWindow = app ? app->m_pMainWnd : nullptr;
  if (app) app->m_pMainWnd = nullptr;
  INT_PTR result = IDCANCEL;
  {
    CLoginDlg login;
    login.ShowReason(m_strReason);
    result = login.DoModal();
  }
  if (app) app->m_pMainWnd = mainWindow;
  if (!::IsWindow(m_window.m_hWnd)) return;
  if (result != IDOK) {
    // The seventh wrong password, or the login closed: the program ends, as
    // at start-up; every record is stored already.
    m_window.EndDialog(IDCANCEL);
    return;
  }
  Reopen();
}

void CVaultLock::Reopen() {
  m_state = State::kOpen;
  m_bClosed = false;
  CRecordList& records = m_vault.Records();
  CListCtrl& list = records.Control();
  // The keyword goes back over the empty list; the rows read then stand in
  // its order.
  if (!m_view.search.IsEmpty()) m_window.GetDlgItem(IDC_SEARCH)->SetWindowText(m_view.search);
  const ReadOutcome outcome = records.ReadInKeywordOrder();
  // One pass over a long list finds them all: the selected rows, then the
  // focused one and the top one.
  std::vector<int> rowIds = m_view.selectedRowIds;
  rowIds.push_back(m_view.focusedRowId);
  rowIds.push_back(m_view.topRowId);
  const std::vector<int> rows = records.FindRecordRows(rowIds);
  const int top = rows.back();
  const int focused = rows[rows.size() - 2];
  for (size_t i = 0; i + 2 < rows.size(); ++i) {
    if (rows[i] >= 0) list.SetItemState(rows[i], LVIS_SELECTED, LVIS_SELECTED);
  }
  if (focused >= 0) list.SetItemState(focused, LVIS_FOCUSED, LVIS_FOCUSED);
  CRect first;
  if (top >= 0 && list.GetItemRect(0, first, LVIR_BOUNDS)) {
    list.Scroll(CSize(0, (top - list.GetTopIndex()) * first.Height()));
  }

  // Back where it stood, restored if it was minimized: the user has just
  // logged in to see it.
  WINDOWPLACEMENT placement = m_view.placement;
  if (placement.showCmd != SW_SHOWMAXIMIZED) {
    placement.showCmd = (placement.flags & WPF_RESTORETOMAXIMIZED) && placement.showCmd == SW_SHOWMINIMIZED
                            ? SW_SHOWMAXIMIZED
                            : SW_SHOWNORMAL;
  }
  ::SetWindowPlacement(m_window.m_hWnd, &placement);
  ::SetForegroundWindow(m_window.m_hWnd);
  const HWND control = m_view.focusedControl ? ::GetDlgItem(m_window.m_hWnd, m_view.focusedControl) : nullptr;
  if (control && ::IsWindowVisible(control)) ::SetFocus(control);
  // A file that is busy or damaged is told as at start-up, over the window.
  records.AnswerRead(outcome);
  BackUpAfterLogin(outcome);
  if (m_state == State::kOpen && ::IsWindow(m_window.m_hWnd)) StartIdleWatch();
}

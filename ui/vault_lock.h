// The vault locks itself when the Windows session is locked, disconnected or
// switched away from, when the machine is about to sleep, and after a while
// without a key or click in the program's windows; by hand (the lock command,
// Ctrl+L); and, where the user's setting asks for it, when the window is
// minimized.
//
// Locking first ends whatever is open over the main window without changing
// a stored record (an open cell editor as Esc ends it, a question as No or
// Cancel answers it, a dialog as Cancel closes it). Once nothing modal is
// open any more, from the main window's own loop, it takes the program's
// copy of a user name or password off the clipboard, hides the window,
// empties the list and closes the store (the engine's cache, the key and the
// codec's copy of page 1 are wiped as the connection closes). Then the login
// dialog runs as at start-up, saying why the vault locked: the right password opens the store again and
// shows the window as it was (place, keyword and order, top row, selection);
// the dialog's end without it ends the window, and so the program.
#pragma once

#include "framework/cstring.h"
#include "ui/export_tries.h"
#include "ui/lock_reason.h"
#include "ui/user_settings.h"

#include <windows.h>

#include <vector>

class CDialog;
class CVaultWindow;

// Posted to the main window when a lock was asked for; no parameters.
#define WM_LOCK_VAULT (WM_USER + 103)

// The main window's timers of the lock: the idle check, and the wait for
// what was open to end.
constexpr UINT_PTR kIdleLockTimer = 2;
constexpr UINT_PTR kLockRetryTimer = 3;

// The per-user setting (under kSettingsKey): minutes without a key or click
// before the vault locks, 0 for never; 10 when the value is missing or not a
// DWORD.
constexpr const wchar_t* kLockAfterMinutesValue = L"LockAfterMinutes";
constexpr DWORD kDefaultLockAfterMinutes = 10;

// How long the program waits without a key or click before it locks, in
// milliseconds (0: it never does): the setting above, unless a test has set
// a limit of its own. Read when the window opens and after each unlock.
DWORD IdleLockMilliseconds();
// Sets the idle limit in milliseconds in place of the setting (kIdleLimitFromSettings:
// the setting again); returns the one before. For tests, which shorten it.
constexpr DWORD kIdleLimitFromSettings = 0xFFFFFFFF;
DWORD SetIdleLockLimit(DWORD milliseconds);

// The per-user setting (under kSettingsKey): 1 locks the vault when its
// window is minimized; 0, any other value, another type or none only minimizes.
constexpr const wchar_t* kLockOnMinimizeValue = L"LockOnMinimize";
// Read at each minimize.
bool LocksOnMinimize();

// The lock of one main window, a member of it.
class CVaultLock {
 public:
  explicit CVaultLock(CVaultWindow& vault);
  ~CVaultLock();
  CVaultLock(const CVaultLock&) = delete;
  CVaultLock& operator=(const CVaultLock&) = delete;

  // From the window's initialisation: hears of session changes and starts
  // the idle watch.
  void Start();
  // From the window's destruction.
  void Stop();
  // A reason to lock came. Ends what is open; when nothing modal is open
  // over the window, the vault is closed and hidden at once (the machine
  // may sleep right after), and the login follows from the window's loop.
  // While a lock is under way or the login shows, does nothing. The login
  // says why (`reason`).
  void Request(LockReason reason);
  // WM_WTSSESSION_CHANGE's and WM_POWERBROADCAST's event: those that lock
  // (the session locked or switched away from, the machine about to sleep)
  // Request a lock.
  void OnSessionChange(WPARAM event);
  void OnPowerEvent(WPARAM event);
  // WM_SIZE's SIZE_MINIMIZED, however the window came to be minimized:
  // locks when the setting asks for it.
  void OnMinimized();
  // WM_LOCK_VAULT.
  void OnLockMessage();
  // The window's timers: TRUE when `id` was one of the lock's.
  BOOL OnTimer(UINT_PTR id);
  // The wrong passwords typed before exports since the vault was last
  // opened; a lock starts them afresh.
  CExportTries& ExportTries() { return m_exportTries; }

 private:
  enum class State {
    kOpen,       // the vault is open
    kEnding,     // a lock was asked for; what was open is ending
    kLoggingIn,  // closed and hidden; the login shows
  };
  // What the window showed, for the unlock.
  struct View {
    WINDOWPLACEMENT placement;
    CString search;    // the search field as typed
    int topRowId;      // the record in the top row (INT_MIN: none)
    int focusedRowId;  // the focused row's record (INT_MIN: none)
    std::vector<int> selectedRowIds;
    int focusedControl;  // the id of the control with the keyboard focus (0: none)
  };

  // Ends the open cell editor, questions, menus and dialogs.
  void EndWhatIsOpen();
  // Whether nothing modal runs over the window: no dialog or message box,
  // no menu, no move or resize under way.
  bool NothingModalOpen() const;
  // Notes the view, then hides the window, empties it and closes the store.
  void Close();
  // Runs the login; the right password opens the window again, anything
  // else ends it.
  void LogIn();
  void Reopen();
  void StartIdleWatch();
  // The idle limit that counts now, in milliseconds (0: none).
  DWORD IdleLimit() const;
  void StopIdleWatch();

  CVaultWindow& m_vault;
  CDialog& m_window;  // m_vault's window
  State m_state = State::kOpen;
  bool m_bClosed = false;  // Close has run for the lock under way
  DWORD m_nIdleLimit = 0;  // the idle limit read when the watch started (0: none)
  View m_view{};
  CString m_strReason;  // the login's line for the lock under way
  CExportTries m_exportTries;
};

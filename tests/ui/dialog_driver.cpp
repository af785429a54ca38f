/*
 * Plays a test's queued steps on real dialogs while their own message loops run. A 10 ms thread
 * timer calls Poll, which finds the window the front step waits for and runs the step there;
 * message boxes, pop-up menus and file dialogs never open but are recorded by hooks and answered
 * from queues. Everything lives in the single g_state, which the constructor clears, so only one
 * driver can be in use at a time. Steps and answers must be queued before the moment that needs
 * them. A step that waits too long fails the test, and the open dialogs are cancelled so that the
 * run can end.
 */
#include "ui/dialog_driver.h"

#include "framework/shell.h"
#include "framework/wnd.h"
#include "store/text_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>

namespace {

// Waits for one of three things: a new dialog, the previous step's dialog, or a named window. Poll
// looks at the name first.
struct PendingStep {
  DialogDriver::Step step;
  bool sameDialog;               // the dialog of the step before, not a new one
  // Points at the caller's variable, which is read only when the step is at the front, so the
  // variable must live until then.
  const HWND* window = nullptr;  // the window this names, not a new one
};

struct DriverState {
  std::deque<PendingStep> steps;
  // Dialogs that already had a step; Poll skips them when it looks for a new one.
  std::set<HWND> seen;
  HWND lastDialog = nullptr;
  std::vector<HWND> running;  // the dialogs of the steps running now, nested ones last
  DWORD waitingSince = 0;     // when the front step began to wait
  bool givenUp = false;
  UINT_PTR timer = 0;
  std::deque<int> answers;
  std::deque<UINT> choices;
  std::deque<CString> files;
  std::vector<FileDialogRequest> fileDialogs;
  std::vector<MessageBoxRequest> boxes;
  std::vector<PopupMenuRequest> menus;
  // Noted while each menu is open, so it can be asked about after the menu is gone.
  std::vector<std::vector<UINT>> greyedCommands;  // by menu
  std::vector<CString> shellTargets;
  std::vector<DialogDriver::TimerStart> timers;
} g_state;

int RecordMessageBox(const MessageBoxRequest& request) {
  g_state.boxes.push_back(request);
  // A box nobody planned for is answered with OK.
  if (g_state.answers.empty()) return IDOK;
  const int answer = g_state.answers.front();
  g_state.answers.pop_front();
  return answer;
}

UINT RecordPopupMenu(const PopupMenuRequest& request) {
  g_state.menus.push_back(request);
  std::vector<UINT> greyed;
  for (int i = 0; i < ::GetMenuItemCount(request.menu); ++i) {
    if (::GetMenuState(request.menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) {
      greyed.push_back(::GetMenuItemID(request.menu, i));
    }
  }
  g_state.greyedCommands.push_back(std::move(greyed));
  // 0 means that nothing was chosen, as when a menu is dismissed.
  if (g_state.choices.empty()) return 0;
  const UINT command = g_state.choices.front();
  g_state.choices.pop_front();
  return command;
}

BOOL RecordFileDialog(const FileDialogRequest& request, CString& path) {
  g_state.fileDialogs.push_back(request);
  if (g_state.files.empty()) return FALSE;
  path = g_state.files.front();
  g_state.files.pop_front();
  // A queued empty path plays a cancelled dialog. With no path queued the result is the same, but
  // the caller's path is left untouched.
  return !path.IsEmpty();
}

void RecordShellOpen(const CString& target) { g_state.shellTargets.push_back(target); }

void RecordTimer(HWND window, UINT_PTR id, UINT elapse) { g_state.timers.push_back({window, id, elapse}); }

// Picks the first visible, enabled dialog not yet seen; #32770 is the window class of Windows
// dialogs. Returning FALSE ends the enumeration.
BOOL CALLBACK FindNewDialog(HWND window, LPARAM result) {
  if (WindowClass(window) == L"#32770" && ::IsWindowVisible(window) && ::IsWindowEnabled(window) &&
      g_state.seen.count(window) == 0) {
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
  }
  return TRUE;
}

void RunFront(HWND dialog) {
  g_state.lastDialog = dialog;
  // The step is taken off the queue before it runs: it may open a modal dialog, whose loop calls
  // Poll again, and that call must find the next step at the front.
  DialogDriver::Step step = std::move(g_state.steps.front().step);
  g_state.steps.pop_front();
  g_state.running.push_back(dialog);
  step(dialog);
  g_state.running.pop_back();
  // The wait starts anew after the step, so the time it took is not charged to the next one.
  g_state.waitingSince = ::GetTickCount();
}

// The cancel is posted, so no dialog closes during the enumeration.
BOOL CALLBACK CancelDialog(HWND window, LPARAM) {
  if (WindowClass(window) == L"#32770") {
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
  return TRUE;
}

// A step for a dialog waits while a step for that dialog runs (a step that
// pumps its dialog's queue runs the driver's timer too).
bool StepRunsOn(HWND dialog) {
  return std::find(g_state.running.begin(), g_state.running.end(), dialog) != g_state.running.end();
}

void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD) {
  // Repeated at each tick, because closing one dialog can bring up another.
  if (g_state.givenUp) {
    ::EnumThreadWindows(::GetCurrentThreadId(), CancelDialog, 0);
    return;
  }
  // With nothing queued there is no time limit.
  if (g_state.steps.empty()) return;
  if (::GetTickCount() - g_state.waitingSince > DialogDriver::kPatienceMilliseconds) {
    DialogDriver::GiveUp("a step's window");
    return;
  }
  if (const HWND* named = g_state.steps.front().window) {
    const HWND window = *named;
    // A window that is gone, or a variable still null, drops the step without running it. An
    // earlier step must therefore have set the variable.
    if (!::IsWindow(window)) {
      g_state.steps.pop_front();
    } else if (::IsWindowVisible(window) && ::IsWindowEnabled(window) && !StepRunsOn(window)) {
      RunFront(window);
    }
    return;
  }
  if (g_state.steps.front().sameDialog) {
    const HWND dialog = g_state.lastDialog;
    if (!::IsWindow(dialog)) {
      // The same for a previous dialog that has closed: its step is dropped and the next one gets
      // its turn.
      g_state.steps.pop_front();
    } else if (::IsWindowEnabled(dialog) && !StepRunsOn(dialog)) {
      RunFront(dialog);
    }
    return;
  }
  // Forget dialogs that have gone: their handles may come back.
  for (auto it = g_state.seen.begin(); it != g_state.seen.end();) {
    it = ::IsWindow(*it) ? std::next(it) : g_state.seen.erase(it);
  }
  HWND dialog = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), FindNewDialog, reinterpret_cast<LPARAM>(&dialog));
  if (dialog == nullptr) return;
  // Marked before the step runs, so a nested Poll does not take this dialog for a new one.
  g_state.seen.insert(dialog);
  RunFront(dialog);
}

}  // namespace

DialogDriver::DialogDriver() {
  g_state.steps.clear();
  g_state.seen.clear();
  g_state.lastDialog = nullptr;
  g_state.running.clear();
  g_state.waitingSince = ::GetTickCount();
  g_state.givenUp = false;
  g_state.answers.clear();
  g_state.choices.clear();
  g_state.files.clear();
  g_state.fileDialogs.clear();
  g_state.boxes.clear();
  g_state.menus.clear();
  g_state.greyedCommands.clear();
  g_state.shellTargets.clear();
  g_state.timers.clear();
  AfxSetMessageBoxHook(RecordMessageBox);
  AfxSetShellOpenHook(RecordShellOpen);
  AfxSetTimerHook(RecordTimer);
  AfxSetPopupMenuHook(RecordPopupMenu);
  AfxSetFileDialogHook(RecordFileDialog);
  // Without a window Windows chooses the timer's id, which the destructor needs. Poll is then
  // called wherever this thread dispatches messages.
  g_state.timer = ::SetTimer(nullptr, 0, 10, Poll);
}

DialogDriver::~DialogDriver() {
  ::KillTimer(nullptr, g_state.timer);
  AfxSetMessageBoxHook(nullptr);
  AfxSetShellOpenHook(nullptr);
  AfxSetTimerHook(nullptr);
  AfxSetPopupMenuHook(nullptr);
  AfxSetFileDialogHook(nullptr);
  // Only the steps are dropped; the recorded boxes, menus and files stay readable until the next
  // driver is made.
  g_state.steps.clear();
}

DialogDriver& DialogDriver::Then(Step step) {
  g_state.steps.push_back({std::move(step), false});
  return *this;
}

DialogDriver& DialogDriver::ThenOnSame(Step step) {
  g_state.steps.push_back({std::move(step), true});
  return *this;
}

DialogDriver& DialogDriver::Answer(std::initializer_list<int> answers) {
  g_state.answers.insert(g_state.answers.end(), answers);
  return *this;
}

DialogDriver& DialogDriver::Choose(std::initializer_list<UINT> commands) {
  g_state.choices.insert(g_state.choices.end(), commands);
  return *this;
}

// Keeps the address of the variable, so a temporary handle must not be passed.
DialogDriver& DialogDriver::ThenOn(const HWND& window, Step step) {
  g_state.steps.push_back({std::move(step), false, &window});
  return *this;
}

DialogDriver& DialogDriver::ChooseFiles(std::initializer_list<CString> paths) {
  g_state.files.insert(g_state.files.end(), paths);
  return *this;
}

std::size_t DialogDriver::Pending() const { return g_state.steps.size(); }

void DialogDriver::GiveUp(const char* what) {
  ADD_FAILURE() << what << " did not come within " << kPatienceMilliseconds / 1000 << " s";
  // Clearing the steps also brings Pending to 0, so the recorded failure is what tells of the
  // steps not run.
  g_state.steps.clear();
  g_state.givenUp = true;
  ::EnumThreadWindows(::GetCurrentThreadId(), CancelDialog, 0);
}
const std::vector<MessageBoxRequest>& DialogDriver::MessageBoxes() { return g_state.boxes; }
const std::vector<PopupMenuRequest>& DialogDriver::PopupMenus() { return g_state.menus; }

// Menus count from 0 in the order they opened. False also comes back for a menu that never opened
// or a command it lacks.
bool DialogDriver::MenuCommandGreyed(std::size_t menu, UINT command) {
  if (menu >= g_state.greyedCommands.size()) return false;
  const std::vector<UINT>& greyed = g_state.greyedCommands[menu];
  return std::find(greyed.begin(), greyed.end(), command) != greyed.end();
}
const std::vector<FileDialogRequest>& DialogDriver::FileDialogs() { return g_state.fileDialogs; }
const std::vector<CString>& DialogDriver::ShellTargets() { return g_state.shellTargets; }
const std::vector<DialogDriver::TimerStart>& DialogDriver::Timers() { return g_state.timers; }

// The caption is written through the reference when the step runs, so the string must outlive the
// driver's run.
DialogDriver::Step CaptionThenClose(CString& caption) {
  return [&caption](HWND dialog) {
    caption = WindowText(dialog);
    CloseDialog(dialog);
  };
}

// The values are captured by copy, so the arguments may be temporaries. With refused set, the
// dialog is expected to stay open after OK and is closed here.
DialogDriver::Step EnterPair(int firstId, const CString& first, int secondId, const CString& second, bool refused) {
  return [=](HWND dialog) {
    SetText(dialog, firstId, first);
    SetText(dialog, secondId, second);
    Click(dialog, IDOK);
    if (refused) CloseDialog(dialog);
  };
}

void SetText(HWND dialog, int id, const wchar_t* text) { ::SetDlgItemTextW(dialog, id, text); }

CString GetText(HWND dialog, int id) { return WindowText(::GetDlgItem(dialog, id)); }

// Sent, not posted: the dialog has handled the click when this returns, including any modal dialog
// it opened.
void Click(HWND dialog, int id) {
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

void CloseDialog(HWND dialog) { ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }

void PumpQueued(HWND dialog) {
  MSG msg;
  // Takes messages for all of the thread's windows, timers included, so Poll can run inside a step
  // that calls this.
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!AfxPreTranslateMessage(&msg, dialog)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

bool IsEnabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

CString WindowClass(HWND window) {
  // Window class names have at most 256 characters.
  wchar_t name[256] = {};
  ::GetClassNameW(window, name, 256);
  return name;
}

CString WindowText(HWND window) {
  // The length excludes the terminating null, hence the one added in the call below.
  const int length = ::GetWindowTextLengthW(window);
  CString text;
  ::GetWindowTextW(window, text.GetBuffer(length), length + 1);
  text.ReleaseBuffer(length);
  return text;
}

// gtest prints narrow text, so strings in failure messages are converted to UTF-8.
void PrintTo(const CString& text, std::ostream* out) { *out << '"' << WideToUtf8(text) << '"'; }

// Drives the program's real modal dialogs from inside their own message
// loops: each step runs when the next dialog window opens on this thread,
// and works on it by window messages. Message boxes and shell calls are
// answered and recorded through the framework's hooks, and so are pop-up
// menus and the open-file and save-file dialogs.
#pragma once

#include "framework/cstring.h"
#include "framework/file_dialog.h"
#include "framework/menu.h"
#include "framework/message_box.h"

#include <functional>
#include <initializer_list>
#include <ostream>
#include <vector>

#include <windows.h>

class DialogDriver {
 public:
  using Step = std::function<void(HWND dialog)>;

  DialogDriver();
  ~DialogDriver();
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;

  // Adds a step for the next dialog that opens.
  DialogDriver& Then(Step step);
  // Adds a step for the dialog of the step before, run once the messages
  // that step left posted have been handled by the dialog's own loop, and
  // while the dialog is enabled (no modal window of its own open). Dropped
  // when that dialog has gone by then.
  DialogDriver& ThenOnSame(Step step);
  // Adds a step for the window that `window` names by the time the step is
  // due (an earlier step notes it), run once that window is visible and
  // enabled again, as the dialog of ThenOnSame. Dropped when it has gone.
  DialogDriver& ThenOn(const HWND& window, Step step);
  // Steps not yet run.
  std::size_t Pending() const;

  // How long the next step may wait for its window (or a WhenReady for its
  // condition) before the test gives up.
  static constexpr DWORD kPatienceMilliseconds = 120000;
  // Fails the test saying `what` waited in vain, drops the steps left and
  // cancels every dialog of the thread, now and at each later look, so that
  // the test's modal loops end and it comes to its own end.
  static void GiveUp(const char* what);

  // The answers the next message boxes get, in order; once they are used
  // up, each box is answered IDOK.
  DialogDriver& Answer(std::initializer_list<int> answers);
  // The commands the next pop-up menus are answered with, in order (0: the
  // menu is dismissed); once they are used up, each menu is dismissed.
  DialogDriver& Choose(std::initializer_list<UINT> commands);

  // The files the next open-file or save-file dialogs are answered with, in
  // order (an empty text: the dialog is cancelled); once they are used up,
  // each dialog is cancelled.
  DialogDriver& ChooseFiles(std::initializer_list<CString> paths);

  // Every message box asked for since the driver was made.
  static const std::vector<MessageBoxRequest>& MessageBoxes();
  // Every pop-up menu that would have been shown since the driver was made.
  static const std::vector<PopupMenuRequest>& PopupMenus();
  // Whether PopupMenus()[menu] showed `command` greyed (false: not greyed, or
  // not in that menu).
  static bool MenuCommandGreyed(std::size_t menu, UINT command);
  // Every open-file or save-file dialog asked for since the driver was made.
  static const std::vector<FileDialogRequest>& FileDialogs();
  // Every target handed to the shell since the driver was made.
  static const std::vector<CString>& ShellTargets();
  // Every timer a window started since the driver was made.
  struct TimerStart {
    HWND window;
    UINT_PTR id;
    UINT elapse;
  };
  static const std::vector<TimerStart>& Timers();
};

// Steps that recur: note the dialog's caption and close it; type two entries
// and press the OK button, then close the dialog when the entries are
// expected to be refused (it stays open then).
DialogDriver::Step CaptionThenClose(CString& caption);
DialogDriver::Step EnterPair(int firstId, const CString& first, int secondId, const CString& second,
                             bool refused = false);

// Window messages a person's actions amount to.
void SetText(HWND dialog, int id, const wchar_t* text);
CString GetText(HWND dialog, int id);
void Click(HWND dialog, int id);  // the button's BN_CLICKED, as a click sends it
void CloseDialog(HWND dialog);    // the close box / Esc: IDCANCEL
bool IsEnabled(HWND dialog, int id);
// Runs what is queued through the same pre-translation as the window's own
// loop, until nothing is left.
void PumpQueued(HWND dialog);
CString WindowClass(HWND window);
CString WindowText(HWND window);

// Lets test failures show texts rather than addresses.
void PrintTo(const CString& text, std::ostream* out);

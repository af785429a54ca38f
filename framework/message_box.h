// Message boxes shown by the program, always with the application's title as
// caption, and a hook through which tests answer them without a window.
#pragma once

#include "framework/cstring.h"

// The application's title: the running executable's file name without its
// folder and extension ("zarvik" for ...\zarvik.exe).
CString AfxGetAppTitle();

// Shows `text` in a message box owned by the window in front
// (AfxGetFrontWindow), even while another program is the active one; that
// window stays disabled until the box is answered. The caption is the
// application's title. `type` takes the MB_* flags; when
// it names no icon, MB_ICONEXCLAMATION is added. `helpId` is accepted for
// compatibility and unused. Words too wide for the screen are broken into
// lines (framework/message_box_text.h). Returns the button chosen (IDOK,
// IDYES, ...), or the hook's answer when a hook is set.
int AfxMessageBox(const wchar_t* text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(const CString& text, UINT type = MB_OK, UINT helpId = 0);

// Whether a box of AfxMessageBox is waiting for its answer on this thread.
BOOL AfxIsMessageBoxOpen();

// Ends every box of AfxMessageBox waiting on this thread as a person would
// who declines: No where the box has it, else Cancel, else OK (a box of the
// platform gets the click of that button; one answered by the hook gets
// that answer, whatever the hook says). Every other window of this thread
// built by the platform's dialog manager without an object of ours behind
// it (a common dialog) gets the same click. Each box's own loop ends when it
// runs next, after the caller has returned.
void AfxEndMessageBoxes();

// What AfxMessageBox would show: text, caption, the full type (icon
// included) and the owner.
struct MessageBoxRequest {
  CString text;
  CString caption;
  UINT type;
  HWND owner;
};

// With a hook set (for tests), AfxMessageBox shows nothing and returns the
// hook's answer; the owner is disabled while the hook runs, as it would be
// while the box is open. Returns the previous hook; null removes the hook.
using MessageBoxHook = int (*)(const MessageBoxRequest&);
MessageBoxHook AfxSetMessageBoxHook(MessageBoxHook hook);

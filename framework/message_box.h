// Message boxes shown by the program, always with the application's title as
// caption, and a hook through which tests answer them without a window.
#pragma once

#include "framework/cstring.h"

// The application's title: the running executable's file name without its
// folder and extension ("zarvik" for ...\zarvik.exe).
CString AfxGetAppTitle();

// Shows `text` in a message box owned by the thread's active window (if any),
// with the application's title as caption. `type` takes the MB_* flags; when
// it names no icon, MB_ICONEXCLAMATION is added. `helpId` is accepted for
// compatibility and unused. Words too wide for the screen are broken into
// lines (framework/message_box_text.h). Returns the button chosen (IDOK,
// IDYES, ...), or the hook's answer when a hook is set.
int AfxMessageBox(const wchar_t* text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(const CString& text, UINT type = MB_OK, UINT helpId = 0);

// What AfxMessageBox would show: text, caption and the full type (icon included).
struct MessageBoxRequest {
  CString text;
  CString caption;
  UINT type;
};

// With a hook set (for tests), AfxMessageBox shows nothing and returns the
// hook's answer. Returns the previous hook; null removes the hook.
using MessageBoxHook = int (*)(const MessageBoxRequest&);
MessageBoxHook AfxSetMessageBoxHook(MessageBoxHook hook);

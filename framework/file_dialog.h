// The platform's open-file and save-file dialogs, and a hook through which
// tests choose the file without a window.
#pragma once

#include "framework/cstring.h"

#include <windows.h>

// What one of the dialogs is asked to show.
struct FileDialogRequest {
  bool save;          // the save-file dialog (GetSaveFileNameW); otherwise the open-file one
  HWND owner;         // the window the dialog is modal to
  CString title;      // the dialog's caption (empty: the platform's 打开 or 另存为)
  CString filter;     // pairs of description and pattern, each ended by L'|' ("CSV 文件|*.csv|所有文件|*.*|")
  CString fileName;   // the name the dialog starts with (empty: none)
  CString extension;  // added to a typed name without one, without the dot (empty: none)
  DWORD flags;        // OFN_* flags
};

// Shows the dialog; TRUE with path set to the file chosen, FALSE when the
// user cancelled (or the dialog failed). With a hook set, the hook answers
// instead: TRUE and a path, or FALSE.
BOOL AfxGetFileName(const FileDialogRequest& request, CString& path);

// With a hook set (for tests), AfxGetFileName shows nothing and returns the
// hook's answer; the owner is disabled while the hook runs, as it is while
// the dialog is open. Returns the previous hook; null removes the hook.
using FileDialogHook = BOOL (*)(const FileDialogRequest& request, CString& path);
FileDialogHook AfxSetFileDialogHook(FileDialogHook hook);

// One running copy of the program per data folder. The copy that starts
// first for a folder claims it: it holds a named mutex in the user's session
// and, beside it, a small named memory block with its process id. Both are
// kernel objects, so they go with the process however it ends, and a copy
// that ended or was killed never blocks the next start. A later start for the
// same folder finds the claim, brings the running copy's front window forward
// and ends without touching anything.
#pragma once

#include "framework/cstring.h"

#include <windows.h>

class CDataFolderClaim {
 public:
  CDataFolderClaim() = default;
  ~CDataFolderClaim();
  CDataFolderClaim(const CDataFolderClaim&) = delete;
  CDataFolderClaim& operator=(const CDataFolderClaim&) = delete;

  // Claims `folder` for this process for as long as the object lives. False
  // when another running copy holds it already.
  bool Claim(const CString& folder);

 private:
  HANDLE m_mutex = nullptr;
  HANDLE m_block = nullptr;
};

// Brings the front window of the copy that holds `folder` forward: its
// message box or dialog in front, else its main window, restored if it was
// minimized. A copy that has only just started is given a few seconds to show
// a window. False when no window of a running copy came forward.
bool ShowRunningCopy(const CString& folder);

// The name of the session-wide object of `kind` for `folder`: the same for
// every spelling of one folder (letter case, either slash, a trailing one).
CString DataFolderObjectName(const CString& folder, const wchar_t* kind);

// One running copy of the program per data folder. The copy that starts
// first for a folder claims it: it holds a named mutex in the user's session
// and, beside it, a small named memory block with its process id. Both are
// kernel objects, so they go with the process however it ends, and a copy
// that ended or was killed never blocks the next start. A later start for the
// same folder finds the claim, brings the running copy's front window forward
// and ends without touching anything. Nothing it does waits for the running
// copy's thread, which may be busy or hung.
#pragma once

#include "framework/cstring.h"

#include <windows.h>

// How a claim on a data folder came out.
enum class FolderClaim {
  kClaimed,             // this process holds the folder now (or no claim can be made: the start goes on)
  kHeld,                // a running copy holds it
  kHeldWithOtherRights  // a running copy holds it that runs under another user right (as administrator, say)
};

// What a later start found of the copy that holds the folder.
enum class RunningCopy {
  kShown,    // its front window came forward
  kGone,     // it no longer holds the folder: it ended meanwhile
  kNoWindow  // it showed no window within a few seconds
};

class CDataFolderClaim {
 public:
  CDataFolderClaim() = default;
  ~CDataFolderClaim();
  CDataFolderClaim(const CDataFolderClaim&) = delete;
  CDataFolderClaim& operator=(const CDataFolderClaim&) = delete;

  // Claims `folder` for this process for as long as the object lives, unless
  // another running copy holds it already.
  FolderClaim Claim(const CString& folder);

 private:
  HANDLE m_mutex = nullptr;
  HANDLE m_block = nullptr;
};

// Brings the front window of the copy that holds `folder` forward: its
// message box or dialog in front, else its main window, restored if it was
// minimized (asynchronously: a busy or hung copy restores it once it gets to
// it). A copy that has only just started is given a few seconds to show a
// window; one that ends meanwhile is kGone.
RunningCopy ShowRunningCopy(const CString& folder);

// A start's claim on `folder`: TRUE when this start goes on, holding the
// folder while `claim` lives. Otherwise brings the running copy forward, or
// says that it runs under another user right, and returns FALSE: this start
// ends. A running copy that is gone by the time its window is sought was
// ending: the folder is claimed again, a few times at most. `show` stands in
// for ShowRunningCopy in tests.
BOOL ClaimDataFolder(CDataFolderClaim& claim, const CString& folder,
                     RunningCopy (*show)(const CString& folder) = ShowRunningCopy);

// The name of the session-wide object of `kind` for `folder`: the same for
// every spelling of one folder (letter case, either slash, a trailing one).
CString DataFolderObjectName(const CString& folder, const wchar_t* kind);

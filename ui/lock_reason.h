// Why the vault locked, and the line the login shows for it.
#pragma once

#include "framework/cstring.h"

#include <windows.h>

enum class LockReason {
  kSessionLocked,  // the Windows session locked, disconnected or switched away from
  kSuspending,     // the machine about to sleep
  kIdle,           // no key or click for the idle limit
  kByHand,         // the lock command (its menu entries, Ctrl+L) or minimizing
  kExportTries,    // the seventh wrong password before an export
};

// The login's line for `reason`; for kIdle, `idleMilliseconds` is the limit
// that ran out: whole minutes are said as minutes, a shorter or odd limit
// (a test's) as whole seconds.
CString LockReasonLine(LockReason reason, DWORD idleMilliseconds = 0);

/*
 * Turns a lock reason into the login's line; only the idle reason uses the time.
 */
#include "ui/lock_reason.h"

#include "ui/ui_texts.h"

CString LockReasonLine(LockReason reason, DWORD idleMilliseconds) {
  constexpr DWORD kMinute = 60 * 1000;
  CString line;
  switch (reason) {
    case LockReason::kSessionLocked: line = kLockedSessionLine; break;
    case LockReason::kSuspending: line = kLockedSleepLine; break;
    case LockReason::kIdle:
      // 120000 is said as 2 minutes, 90000 as 90 seconds. Zero also divides evenly, so it is
      // excluded by name and goes to the seconds line.
      if (idleMilliseconds % kMinute == 0 && idleMilliseconds != 0) {
        line.Format(kLockedIdleMinutesLine, static_cast<int>(idleMilliseconds / kMinute));
      } else {
        line.Format(kLockedIdleSecondsLine, static_cast<int>(idleMilliseconds / 1000));
      }
      break;
    case LockReason::kByHand: line = kLockedLine; break;
    case LockReason::kExportTries: line = kLockedExportTriesLine; break;
  }
  return line;
}

// The wrong passwords typed before an export, counted in a row across the
// export's password dialogs while the vault stays open: each costs the wait
// a wrong login costs (1, 2, 4 ... 32 seconds), so that nobody at an
// unlocked window can test guesses of the login password freely, and the
// seventh locks the vault. A right password, and every lock, start the count
// afresh.
#pragma once

#include <windows.h>

class CExportTries {
 public:
  // Wrong passwords in a row before the one that locks.
  static constexpr int kAllowedWrong = 6;

  // Wrong passwords in a row so far.
  int Failures() const { return m_nFailures; }
  // Notes a wrong password; returns the wait it costs in milliseconds, or
  // 0 when it was the seventh: then the vault must lock, and the count
  // starts afresh.
  UINT NoteWrong();
  // A right password: the count starts afresh.
  void NoteRight() { Reset(); }
  // What is left of the wait after the last wrong password, in milliseconds.
  UINT WaitLeft() const;
  // The wait's timer ran out.
  void EndWait() { m_nWait = 0; }
  void Reset();

 private:
  int m_nFailures = 0;
  DWORD m_nWaitStart = 0;  // the tick count when the wait began
  UINT m_nWait = 0;        // its length (0: no wait)
};

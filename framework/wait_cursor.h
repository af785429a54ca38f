// The hourglass cursor while a long step runs on the window's thread (no
// message is handled meanwhile, so nothing puts another cursor in its
// place); the cursor shown before comes back when the step ends.
#pragma once

#include <windows.h>

class CWaitCursor {
 public:
  CWaitCursor() : m_hPrevious(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
  ~CWaitCursor() { ::SetCursor(m_hPrevious); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;

 private:
  HCURSOR m_hPrevious;
};

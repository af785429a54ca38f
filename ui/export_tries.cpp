/*
 * Doubles the wait with each wrong password in a row and measures it by the tick count.
 */
#include "ui/export_tries.h"

UINT CExportTries::NoteWrong() {
  if (m_nFailures >= kAllowedWrong) {
    Reset();
    return 0;
  }
  m_nWait = 1000u << m_nFailures;
  m_nWaitStart = ::GetTickCount();
  ++m_nFailures;
  return m_nWait;
}

UINT CExportTries::WaitLeft() const {
  // Unsigned subtraction stays right when the tick count wraps.
  const DWORD passed = ::GetTickCount() - m_nWaitStart;
  return passed >= m_nWait ? 0 : static_cast<UINT>(m_nWait - passed);
}

void CExportTries::Reset() {
  m_nFailures = 0;
  m_nWait = 0;
}

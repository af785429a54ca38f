#include "framework/dc.h"

#include "framework/wnd.h"

CSize CDC::GetTextExtent(const CString& text) const {
  SIZE size{0, 0};
  if (!::GetTextExtentPoint32W(m_hDC, text, text.GetLength(), &size)) return CSize();
  return CSize(size);
}

CPaintDC::CPaintDC(CWnd* wnd) : m_ps(), m_hWnd(wnd->GetSafeHwnd()) { m_hDC = ::BeginPaint(m_hWnd, &m_ps); }

CPaintDC::~CPaintDC() { ::EndPaint(m_hWnd, &m_ps); }

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr) { m_hDC = ::GetDC(m_hWnd); }

CClientDC::~CClientDC() {
  if (m_hDC) ::ReleaseDC(m_hWnd, m_hDC);
}

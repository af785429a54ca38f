/*
 * Paints a static control as a link and reacts to the pointer only over the text itself, not over
 * the rest of the control. The pieces depend on each other in order: painting makes the font, the
 * font allows the text to be measured, and the measured size decides the cursor and whether a
 * click opens the target. Until a font exists, hit tests answer no.
 */
#include "ui/hyperlink.h"

#include "framework/dc.h"
#include "framework/shell.h"

BEGIN_MESSAGE_MAP(CHyperLink, CStatic)
  ON_WM_LBUTTONDOWN()
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CHyperLink::CHyperLink()
    : m_bFontReady(false),
      m_bTracking(false),
      m_bSizeKnown(false),
      m_hHandCursor(::LoadCursorW(nullptr, IDC_HAND)),
      m_hArrowCursor(::LoadCursorW(nullptr, IDC_ARROW)) {}

void CHyperLink::PreSubclassWindow() {
  // Without SS_NOTIFY a static control lets the mouse through to its parent.
  const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
  ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style | SS_NOTIFY);
  // Read once: painting and measuring use this copy, so a label changed later would not show.
  GetWindowText(m_strText);
  m_bSizeKnown = false;
}

void CHyperLink::MakeFont() {
  HWND parent = ::GetParent(m_hWnd);
  HFONT parentFont = parent ? reinterpret_cast<HFONT>(::SendMessageW(parent, WM_GETFONT, 0, 0)) : nullptr;
  // WM_GETFONT gives null when the parent uses the system font. m_bFontReady then stays false, and
  // the next paint tries again.
  if (parentFont == nullptr) return;
  LOGFONTW logFont{};
  if (::GetObjectW(parentFont, sizeof logFont, &logFont) == 0) return;
  logFont.lfUnderline = TRUE;
  m_font.DeleteObject();
  if (m_font.CreateFontIndirect(&logFont)) m_bFontReady = true;
}

void CHyperLink::MeasureText() {
  if (m_bSizeKnown || !m_bFontReady) return;
  CClientDC dc(this);
  HGDIOBJ previous = dc.SelectObject(m_font);
  m_sizeText = dc.GetTextExtent(m_strText);
  dc.SelectObject(previous);
  m_bSizeKnown = true;
}

bool CHyperLink::IsOverText(CPoint point) {
  MeasureText();
  return m_bSizeKnown && CRect(0, 0, m_sizeText.cx, m_sizeText.cy).PtInRect(point);
}

void CHyperLink::OnPaint() {
  if (!m_bFontReady) MakeFont();
  CPaintDC dc(this);
  HGDIOBJ previous = m_bFontReady ? dc.SelectObject(m_font) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 255));
  dc.TextOut(0, 0, m_strText);
  if (previous) dc.SelectObject(previous);
}

void CHyperLink::OnMouseMove(UINT /*flags*/, CPoint point) {
  // Windows sends one WM_MOUSELEAVE per request, so OnMouseLeave clears the flag and the next
  // entry asks again. The cursor is set from the second move on.
  if (!m_bTracking) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&track);
    m_bTracking = true;
  } else {
    ::SetCursor(IsOverText(point) ? m_hHandCursor : m_hArrowCursor);
  }
  Default();
}

void CHyperLink::OnMouseLeave() {
  m_bTracking = false;
  ::SetCursor(m_hArrowCursor);
}

void CHyperLink::OnLButtonDown(UINT /*flags*/, CPoint point) {
  if (IsOverText(point)) AfxShellOpen(m_strTarget);
  Default();
}

void CHyperLink::OnDestroy() {
  Default();
  m_font.DeleteObject();
  m_bFontReady = false;
}

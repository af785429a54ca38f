// CHyperLink: turns a static text control of a dialog into a link. It draws
// its text underlined in blue, shows the hand cursor while the pointer is
// over the text, and hands its target to the shell's "open" action when the
// text is clicked. Attached with DDX_Control; it does not own its window.
#pragma once

#include "framework/gdi_objects.h"
#include "framework/static_ctrl.h"

class CHyperLink : public CStatic {
 public:
  // --- construction ---
  CHyperLink();

  // --- attributes ---
  // What a click opens. The label keeps the text the dialog gives it.
  void SetTarget(const CString& target) { m_strTarget = target; }

 protected:
  // --- overridables ---
  void PreSubclassWindow() override;

  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnMouseLeave();

  DECLARE_MESSAGE_MAP()

 private:
  void MakeFont();
  void MeasureText();
  // Inside the text's rectangle, its right and bottom edges excluded.
  bool IsOverText(CPoint point);

  CString m_strText;       // the label text, read when the control is attached
  CString m_strTarget;     // what the shell opens; empty until SetTarget
  CFont m_font;            // the parent's font, underlined; made at the first paint
  CSize m_sizeText;        // extent of m_strText in m_font
  bool m_bFontReady;       // m_font has been made
  bool m_bTracking;        // leave-tracking is requested for the pointer now over the control
  bool m_bSizeKnown;       // m_sizeText has been measured
  HCURSOR m_hHandCursor;   // the system hand cursor
  HCURSOR m_hArrowCursor;  // the system arrow cursor
};

// Device contexts for painting and measuring text.
//   CDC        a view onto a device context it does not own
//   CPaintDC   owns the painting context of one WM_PAINT (BeginPaint/EndPaint)
//   CClientDC  owns a window's client-area context (GetDC/ReleaseDC)
#pragma once

#include "framework/cstring.h"
#include "framework/geometry.h"

class CWnd;

class CDC {
 public:
  // --- construction ---
  explicit CDC(HDC dc = nullptr) : m_hDC(dc) {}
  virtual ~CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // --- attributes ---
  HDC m_hDC;
  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const { return m_hDC; }

  // --- operations ---
  HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }  // returns the previous one
  COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
  BOOL TextOut(int x, int y, const CString& text) { return ::TextOutW(m_hDC, x, y, text, text.GetLength()); }
  // The size of `text` drawn in the selected font (zero on failure).
  CSize GetTextExtent(const CString& text) const;
};

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps;

 private:
  HWND m_hWnd;
};

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 private:
  HWND m_hWnd;
};

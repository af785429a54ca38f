// CFont: owns an HFONT (deleted with the object, or by DeleteObject).
#pragma once

#include <windows.h>

class CFont {
 public:
  // --- construction ---
  CFont() = default;
  ~CFont() { DeleteObject(); }
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;
  // Creates the font; fails (FALSE) if this object already holds one.
  BOOL CreateFontIndirect(const LOGFONTW* logFont);

  // --- attributes ---
  HFONT m_hObject = nullptr;
  operator HFONT() const { return m_hObject; }
  // Fills *logFont with the font's description; returns the bytes written (0 on failure).
  int GetLogFont(LOGFONTW* logFont) const;

  // --- operations ---
  BOOL DeleteObject();      // deletes the font held, if any
  BOOL Attach(HFONT font);  // takes ownership; fails if one is already held
  HFONT Detach();           // gives up ownership without deleting
};

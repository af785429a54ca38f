#include "framework/gdi_objects.h"

BOOL CFont::CreateFontIndirect(const LOGFONTW* logFont) {
  if (m_hObject || !logFont) return FALSE;
  m_hObject = ::CreateFontIndirectW(logFont);
  return m_hObject != nullptr;
}

int CFont::GetLogFont(LOGFONTW* logFont) const {
  return m_hObject ? ::GetObjectW(m_hObject, sizeof(LOGFONTW), logFont) : 0;
}

BOOL CFont::DeleteObject() {
  if (!m_hObject) return FALSE;
  const BOOL deleted = ::DeleteObject(m_hObject);
  m_hObject = nullptr;
  return deleted;
}

BOOL CFont::Attach(HFONT font) {
  if (m_hObject || !font) return FALSE;
  m_hObject = font;
  return TRUE;
}

HFONT CFont::Detach() {
  const HFONT font = m_hObject;
  m_hObject = nullptr;
  return font;
}

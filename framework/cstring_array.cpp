#include "framework/cstring_array.h"

void CStringArray::SetAt(INT_PTR index, const CString& text) {
  if (index >= 0 && index < GetSize()) m_items[static_cast<size_t>(index)] = text;
}

INT_PTR CStringArray::Add(const CString& text) {
  m_items.push_back(text);
  return GetSize() - 1;
}

void CStringArray::RemoveAt(INT_PTR index, INT_PTR count) {
  if (index < 0 || index >= GetSize() || count <= 0) return;
  if (count > GetSize() - index) count = GetSize() - index;
  m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
}

void CStringArray::Copy(const CStringArray& source) {
  if (&source != this) m_items = source.m_items;
}

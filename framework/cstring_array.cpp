#include "framework/cstring_array.h"

INT_PTR CStringArray::Add(const CString& text) {
  m_items.push_back(text);
  return GetSize() - 1;
}

void CStringArray::Copy(const CStringArray& source) {
  if (&source != this) m_items = source.m_items;
}

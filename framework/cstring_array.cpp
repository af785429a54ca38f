#include "framework/cstring_array.h"

#include <utility>

INT_PTR CStringArray::Add(const CString& text) { return Add(CString(text)); }

INT_PTR CStringArray::Add(CString&& text) {
  if (m_items.size() == m_items.capacity()) {
    // The vector would move the texts and free the old block unwiped; short
    // texts live inside that block itself.
    std::vector<CString> grown;
    grown.reserve(m_items.empty() ? 8 : 2 * m_items.size());
    for (CString& item : m_items) {
      grown.push_back(std::move(item));
      item.SecureEmpty();
    }
    m_items.swap(grown);
  }
  m_items.push_back(std::move(text));
  return GetSize() - 1;
}

void CStringArray::SecureRemoveAll() {
  for (CString& item : m_items) item.SecureEmpty();
  m_items.clear();
}

void CStringArray::Copy(const CStringArray& source) {
  if (&source != this) m_items = source.m_items;
}

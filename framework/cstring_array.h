// CStringArray: an ordered, growable list of CString values, indexed from 0.
// Copying is disabled as in the rest of the framework's containers: Copy()
// states the intent.
#pragma once

#include "framework/cstring.h"

#include <vector>

class CStringArray {
 public:
  // --- construction ---
  CStringArray() = default;
  CStringArray(const CStringArray&) = delete;
  CStringArray& operator=(const CStringArray&) = delete;

  // --- attributes ---
  INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
  BOOL IsEmpty() const { return m_items.empty(); }

  // --- element access (the index must be 0..GetSize()-1) ---
  const CString& GetAt(INT_PTR index) const { return m_items[static_cast<size_t>(index)]; }
  const CString& operator[](INT_PTR index) const { return GetAt(index); }
  CString& operator[](INT_PTR index) { return m_items[static_cast<size_t>(index)]; }

  // --- operations ---
  // Returns the new element's index. Growing the array leaves no copy of
  // its texts behind in the memory it gives up.
  INT_PTR Add(const CString& text);
  INT_PTR Add(CString&& text);  // takes the text's buffer over
  void RemoveAll() { m_items.clear(); }
  // RemoveAll, overwriting every text first (CString::SecureEmpty).
  void SecureRemoveAll();
  void Copy(const CStringArray& source);  // becomes an element-wise copy
  // Trades contents with `other`: no text is copied.
  void Swap(CStringArray& other) noexcept { m_items.swap(other.m_items); }

 private:
  std::vector<CString> m_items;
};

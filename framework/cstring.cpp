#include "framework/cstring.h"

#include "base/secure_wipe.h"
#include "framework/module_handle.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>

namespace {

bool IsWhiteSpace(wchar_t ch) {
  if (ch <= 0xFF) return (ch >= 0x09 && ch <= 0x0D) || ch == 0x20;
  WORD type = 0;
  return GetStringTypeW(CT_CTYPE1, &ch, 1, &type) && (type & C1_SPACE) != 0;
}

int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

}  // namespace

CString::CString(const wchar_t* text) {
  if (text) m_text = text;
}

CString::CString(const wchar_t* text, int length) {
  if (text && length > 0) m_text.assign(text, static_cast<size_t>(length));
}

CString& CString::operator=(const wchar_t* text) {
  if (text)
    m_text = text;  // std::wstring copes with `text` pointing into itself
  else
    m_text.clear();
  return *this;
}

wchar_t CString::GetAt(int index) const {
  return index >= 0 && index < GetLength() ? m_text[static_cast<size_t>(index)] : L'\0';
}

int CString::Compare(const wchar_t* other) const {
  const int result = m_text.compare(other ? other : L"");
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

CString CString::Left(int count) const { return CString(m_text.c_str(), Clamp(count, 0, GetLength())); }

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  first = Clamp(first, 0, GetLength());
  count = Clamp(count, 0, GetLength() - first);
  return CString(m_text.c_str() + first, count);
}

int CString::Find(const wchar_t* sub, int start) const {
  if (!sub || start < 0 || start > GetLength()) return -1;
  const size_t at = m_text.find(sub, static_cast<size_t>(start));
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

CString& CString::operator+=(const CString& text) {
  m_text += text.m_text;
  return *this;
}

CString& CString::operator+=(const wchar_t* text) {
  if (text) m_text += text;
  return *this;
}

CString& CString::operator+=(wchar_t ch) {
  m_text += ch;
  return *this;
}

BOOL CString::LoadString(UINT id) {
  // With a zero length the platform hands out a read-only view of the resource.
  const wchar_t* resource = nullptr;
  const int length = ::LoadStringW(AfxGetInstanceHandle(), id, reinterpret_cast<LPWSTR>(&resource), 0);
  m_text.assign(resource && length > 0 ? resource : L"", length > 0 ? static_cast<size_t>(length) : 0);
  return length > 0;
}

void CString::Format(const wchar_t* format, ...) {
  m_text.clear();
  if (!format) return;
  va_list args;
  va_start(args, format);
  va_list sizing;
  va_copy(sizing, args);
  // The C runtime's own wide printf family (not the C99 one), so that %s
  // takes a wide string as the program's format texts expect.
  const int length = _vscwprintf(format, sizing);
  va_end(sizing);
  if (length > 0) {
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int written = _vsnwprintf(&text[0], text.size(), format, args);
    if (written >= 0) {
      text.resize(static_cast<size_t>(written));
      m_text.swap(text);
    }
  }
  va_end(args);
}

CString& CString::Trim() {
  TrimLeft();
  return TrimRight();
}

CString& CString::TrimLeft() {
  size_t first = 0;
  while (first < m_text.size() && IsWhiteSpace(m_text[first])) ++first;
  m_text.erase(0, first);
  return *this;
}

CString& CString::TrimRight() {
  size_t end = m_text.size();
  while (end > 0 && IsWhiteSpace(m_text[end - 1])) --end;
  m_text.resize(end);
  return *this;
}

void CString::MakeLower() {
  for (wchar_t& ch : m_text) {
    if (ch >= L'A' && ch <= L'Z') ch = static_cast<wchar_t>(ch - L'A' + L'a');
  }
}

void CString::SecureEmpty() { WipeString(m_text); }

wchar_t* CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) m_text.resize(static_cast<size_t>(minLength));
  return &m_text[0];
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) newLength = static_cast<int>(wcsnlen(m_text.c_str(), m_text.size()));
  m_text.resize(static_cast<size_t>(Clamp(newLength, 0, GetLength())));
}

bool operator==(const CString& a, const CString& b) {
  return a.GetLength() == b.GetLength() &&
         std::wmemcmp(a.GetString(), b.GetString(), static_cast<size_t>(a.GetLength())) == 0;
}

bool operator==(const CString& a, const wchar_t* b) { return a.Compare(b) == 0; }
bool operator==(const wchar_t* a, const CString& b) { return b.Compare(a) == 0; }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }
bool operator!=(const wchar_t* a, const CString& b) { return !(a == b); }

CString operator+(const CString& a, const CString& b) {
  CString result(a);
  result += b;
  return result;
}

CString operator+(const CString& a, const wchar_t* b) {
  CString result(a);
  result += b;
  return result;
}

CString operator+(const wchar_t* a, const CString& b) {
  CString result(a);
  result += b;
  return result;
}

CString operator+(const CString& a, wchar_t b) {
  CString result(a);
  result += b;
  return result;
}

CString operator+(wchar_t a, const CString& b) {
  CString result(&a, 1);
  result += b;
  return result;
}

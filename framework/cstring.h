// CString: the program's text type. UTF-16 (wchar_t), value semantics, no
// length limit. Every text shown, typed or stored goes through it.
#pragma once

#include <windows.h>

#include <string>

class CString {
 public:
  // --- construction ---
  CString() = default;
  CString(const wchar_t* text);              // null gives the empty text
  CString(const wchar_t* text, int length);  // exactly `length` units (may hold NULs)
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(const wchar_t* text);  // null gives the empty text

  // --- attributes ---
  int GetLength() const { return static_cast<int>(m_text.size()); }
  BOOL IsEmpty() const { return m_text.empty(); }
  // Always NUL-terminated, valid until the text is next changed.
  const wchar_t* GetString() const { return m_text.c_str(); }
  operator const wchar_t*() const { return m_text.c_str(); }
  // An index outside 0..GetLength()-1 gives L'\0'.
  wchar_t GetAt(int index) const;
  wchar_t operator[](int index) const { return GetAt(index); }

  // --- comparison (exact, by UTF-16 code unit) ---
  // Negative, zero or positive as this text sorts before, equal to or after
  // `other`; null compares as the empty text.
  int Compare(const wchar_t* other) const;

  // --- extraction and search ---
  CString Left(int count) const;  // counts are clamped to the text
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  // Index of the first occurrence of `sub` at or after `start`, or -1. An
  // empty `sub` is found at `start`; a null one or a `start` past the end
  // is found nowhere.
  int Find(const wchar_t* sub, int start = 0) const;

  // --- operations ---
  void Empty() { m_text.clear(); }
  // Empties the text after overwriting every unit of its buffer, also what
  // earlier, longer contents left beyond the current end.
  void SecureEmpty();
  CString& operator+=(const CString& text);
  CString& operator+=(const wchar_t* text);
  CString& operator+=(wchar_t ch);
  // printf-style formatting with the Windows C runtime's wide conventions
  // (%s takes a wide string). The result may be of any length. A format the
  // runtime rejects leaves the text empty.
  void Format(const wchar_t* format, ...);
  // The string resource `id` of the program's module; FALSE (and empty) if there is none.
  BOOL LoadString(UINT id);
  // White space is U+0009..U+000D, U+0020, and any character above U+00FF
  // that the system classes as a space (C1_SPACE), U+3000 among them. No
  // other character at or below U+00FF is white space (U+00A0, U+0085 are not).
  CString& Trim();  // TrimLeft() then TrimRight()
  CString& TrimLeft();
  CString& TrimRight();
  void MakeLower();  // A-Z to a-z; every other character unchanged
  // Direct writing: returns room for at least `minLength` units (plus a
  // terminating NUL), holding the current text. ReleaseBuffer(n) keeps the
  // first n units; n = -1 keeps up to the first NUL.
  wchar_t* GetBuffer(int minLength);
  void ReleaseBuffer(int newLength = -1);

 private:
  std::wstring m_text;
};

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const wchar_t* b);
bool operator==(const wchar_t* a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, const wchar_t* b);
bool operator!=(const wchar_t* a, const CString& b);

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const wchar_t* b);
CString operator+(const wchar_t* a, const CString& b);
CString operator+(const CString& a, wchar_t b);
CString operator+(wchar_t a, const CString& b);

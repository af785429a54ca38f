// The clipboard as the window tests see it: what it holds, whether the
// program's privacy marks are on it, and a copy made by "another program".
#pragma once

#include "framework/cstring.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <cwchar>

inline bool HasFormat(const wchar_t* name) {
  return ::IsClipboardFormatAvailable(::RegisterClipboardFormatW(name)) != FALSE;
}

// The DWORD held under a registered format; -1 when there is none.
inline long long DwordFormat(const wchar_t* name) {
  long long value = -1;
  if (!::OpenClipboard(nullptr)) return value;
  if (HANDLE data = ::GetClipboardData(::RegisterClipboardFormatW(name))) {
    if (::GlobalSize(data) >= sizeof(DWORD)) {
      value = *static_cast<const DWORD*>(::GlobalLock(data));
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return value;
}

struct Clipboard {
  bool empty;
  CString text;
  bool privacyMarks;  // all three formats, the first two holding 0
};

inline Clipboard ReadClipboard() {
  Clipboard seen{::CountClipboardFormats() == 0, CString(), false};
  if (::OpenClipboard(nullptr)) {
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
      seen.text = static_cast<const wchar_t*>(::GlobalLock(data));
      ::GlobalUnlock(data);
    }
    ::CloseClipboard();
  }
  seen.privacyMarks = DwordFormat(L"CanIncludeInClipboardHistory") == 0 &&
                      DwordFormat(L"CanUploadToCloudClipboard") == 0 &&
                      HasFormat(L"ExcludeClipboardContentFromMonitorProcessing");
  return seen;
}

inline bool ClipboardEmpty() { return ::CountClipboardFormats() == 0; }

// Another program's copy.
inline void CopyElsewhere(HWND owner, const wchar_t* text) {
  ASSERT_TRUE(::OpenClipboard(owner));
  ::EmptyClipboard();
  const SIZE_T bytes = (wcslen(text) + 1) * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  memcpy(::GlobalLock(memory), text, bytes);
  ::GlobalUnlock(memory);
  ::SetClipboardData(CF_UNICODETEXT, memory);
  ::CloseClipboard();
}

#include "bench_support.h"

#include <windows.h>

CString makeScratchFolder(const wchar_t* purpose) {
  wchar_t temp[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  if (n == 0 || n > MAX_PATH) return CString();
  for (int attempt = 0; attempt < 100; ++attempt) {
    CString folder;
    folder.Format(L"%szarvik-%s-%lu-%lu-%d", temp, purpose, GetCurrentProcessId(), GetTickCount(), attempt);
    if (CreateDirectoryW(folder, nullptr)) return folder;
  }
  return CString();
}

void removeFolder(const CString& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(folder + L"\\*", &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const CString name(found.cFileName);
      if (name == L"." || name == L"..") continue;
      DeleteFileW(folder + L"\\" + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder);
}

double nowMs() {
  static const double ticksPerMs = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / ticksPerMs;
}

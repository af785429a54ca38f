#include "ui/clipboard_guard.h"

#include <cstring>

namespace {

// Another program may hold the clipboard open for a moment: try again soon.
constexpr UINT kRetryMilliseconds = 200;
// Where the program cannot come back later (a copy the user asked for now,
// the clearing at exit), it tries again at once, for about half a second.
constexpr int kAttemptsNow = 25;
constexpr DWORD kPauseMilliseconds = 20;

UINT g_delay = kSecretClipboardMilliseconds;
UINT_PTR g_timer = 0;  // the thread timer of the wait; 0 while none runs
DWORD g_sequence = 0;  // the clipboard's sequence number right after the copy
bool g_watching = false;
DWORD g_copiedAt = 0;  // GetTickCount() at the copy
UINT g_copyDelay = 0;  // the wait that copy got

HGLOBAL GlobalCopy(const void* bytes, SIZE_T size) {
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
  if (!memory) return nullptr;
  void* p = ::GlobalLock(memory);
  if (!p) {
    ::GlobalFree(memory);
    return nullptr;
  }
  std::memcpy(p, bytes, size);
  ::GlobalUnlock(memory);
  return memory;
}

// Hands `size` bytes to the clipboard, which is open, under `format`.
bool PutData(UINT format, const void* bytes, SIZE_T size) {
  if (format == 0) return false;
  HGLOBAL memory = GlobalCopy(bytes, size);
  if (!memory) return false;
  if (::SetClipboardData(format, memory)) return true;
  ::GlobalFree(memory);
  return false;
}

// Marks the open clipboard's entry: no clipboard history, no cloud clipboard,
// no clipboard monitors.
void PutPrivacyFormats() {
  const DWORD no = 0;
  PutData(::RegisterClipboardFormatW(L"CanIncludeInClipboardHistory"), &no, sizeof no);
  PutData(::RegisterClipboardFormatW(L"CanUploadToCloudClipboard"), &no, sizeof no);
  PutData(::RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing"), &no, sizeof no);
}

void StopTimer() {
  if (g_timer) ::KillTimer(nullptr, g_timer);
  g_timer = 0;
}

void CALLBACK OnWaitOver(HWND, UINT, UINT_PTR, DWORD);

// A thread timer: it needs no window, so neither a hidden editor nor a main
// window on its way out can take it with them.
void StartTimer(UINT milliseconds) {
  StopTimer();
  g_timer = ::SetTimer(nullptr, 0, milliseconds, OnWaitOver);
}

// Opens the clipboard for `owner`, trying again for a moment while it is
// held open elsewhere; false when it stayed held.
bool OpenClipboardPatiently(HWND owner) {
  for (int attempt = 1;; ++attempt) {
    if (::OpenClipboard(owner)) return true;
    if (attempt >= kAttemptsNow) return false;
    ::Sleep(kPauseMilliseconds);
  }
}

enum class ClearResult { kDone, kBusy };

// Empties the clipboard if it still holds the copy; kBusy when it is held
// open elsewhere.
ClearResult TryClear() {
  if (!g_watching) return ClearResult::kDone;
  if (::GetClipboardSequenceNumber() != g_sequence) {
    g_watching = false;  // the user copied something else since: theirs stays
    return ClearResult::kDone;
  }
  if (!::OpenClipboard(nullptr)) return ClearResult::kBusy;
  ::EmptyClipboard();
  ::CloseClipboard();
  g_watching = false;
  return ClearResult::kDone;
}

void CALLBACK OnWaitOver(HWND, UINT, UINT_PTR, DWORD) {
  StopTimer();
  if (TryClear() == ClearResult::kBusy) StartTimer(kRetryMilliseconds);
}

}  // namespace

UINT SetSecretClipboardDelay(UINT milliseconds) {
  const UINT previous = g_delay;
  g_delay = milliseconds ? milliseconds : kSecretClipboardMilliseconds;
  return previous;
}

BOOL CopySecretToClipboard(HWND owner, const wchar_t* text, int length) {
  if (!OpenClipboardPatiently(owner)) return FALSE;
  bool copied = false;
  if (::EmptyClipboard()) {
    // The text with its terminating NUL, as the edit control hands it over.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (static_cast<SIZE_T>(length) + 1) * sizeof(wchar_t));
    if (wchar_t* p = memory ? static_cast<wchar_t*>(::GlobalLock(memory)) : nullptr) {
      std::memcpy(p, text, static_cast<std::size_t>(length) * sizeof(wchar_t));
      p[length] = L'\0';
      ::GlobalUnlock(memory);
      // The marks go in with the text, before the clipboard is closed and
      // its listeners hear of the new entry.
      PutPrivacyFormats();
      copied = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    }
    if (memory && !copied) ::GlobalFree(memory);
  }
  ::CloseClipboard();
  if (!copied) return FALSE;
  g_sequence = ::GetClipboardSequenceNumber();
  g_watching = true;
  g_copiedAt = ::GetTickCount();
  g_copyDelay = g_delay;
  StartTimer(g_delay);
  return TRUE;
}

void ClearSecretFromClipboard() {
  StopTimer();
  for (int attempt = 0; attempt < kAttemptsNow && TryClear() == ClearResult::kBusy; ++attempt) {
    ::Sleep(kPauseMilliseconds);
  }
  g_watching = false;
}

BOOL IsSecretOnClipboardWatched() { return g_watching ? TRUE : FALSE; }

DWORD SecretClipboardMillisecondsLeft() {
  if (!g_watching || ::GetClipboardSequenceNumber() != g_sequence) return 0;
  const DWORD waited = ::GetTickCount() - g_copiedAt;
  return waited < g_copyDelay ? g_copyDelay - waited : 0;
}

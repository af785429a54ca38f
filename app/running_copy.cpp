#include "app/running_copy.h"

#include "app/app_texts.h"
#include "framework/message_box.h"

#include <cstdint>
#include <string>

namespace {

// How long a later start waits for a running copy that has only just
// claimed the folder to show its first window.
constexpr DWORD kWaitForWindowMs = 10000;
constexpr DWORD kPollMs = 50;
// How long it waits for a running copy to restore its minimized window.
constexpr DWORD kWaitForRestoreMs = 1000;
// How often a start claims a folder whose running copy ended meanwhile.
constexpr int kClaimAttempts = 5;

// The folder as one text for every spelling of it: the full path, upper
// case as the file system compares names, backslashes, no trailing one.
std::wstring FolderKey(const CString& folder) {
  std::wstring path(folder.GetString());
  const DWORD size = ::GetFullPathNameW(folder, 0, nullptr, nullptr);
  if (size > 0) {
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(folder, size, full.data(), nullptr);
    if (length > 0 && length < size) path.assign(full.data(), length);
  }
  for (wchar_t& ch : path) {
    if (ch == L'/') ch = L'\\';
  }
  while (path.size() > 1 && path.back() == L'\\') path.pop_back();
  if (!path.empty()) {
    std::wstring upper(path.size(), L'\0');
    const int length =
        ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, path.data(), static_cast<int>(path.size()),
                        upper.data(), static_cast<int>(upper.size()), nullptr, nullptr, 0);
    if (length == static_cast<int>(upper.size())) path = upper;
  }
  return path;
}

// 64-bit FNV-1a over the key's UTF-16 units: object names may hold no
// backslash and are limited in length, so the folder goes in as a hash.
std::uint64_t Hash(const std::wstring& key) {
  std::uint64_t hash = 14695981039346656037ull;
  for (wchar_t ch : key) {
    for (int shift = 0; shift < 16; shift += 8) {
      hash ^= (static_cast<std::uint16_t>(ch) >> shift) & 0xFF;
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

// The running copy's process id, once it has published it (0 until then).
DWORD RunningCopyProcessId(const CString& folder) {
  const HANDLE block = ::OpenFileMappingW(FILE_MAP_READ, FALSE, DataFolderObjectName(folder, L"process"));
  if (!block) return 0;
  DWORD pid = 0;
  if (const void* view = ::MapViewOfFile(block, FILE_MAP_READ, 0, 0, sizeof(DWORD))) {
    pid = *static_cast<const volatile DWORD*>(view);
    ::UnmapViewOfFile(view);
  }
  ::CloseHandle(block);
  return pid;
}

struct WindowSearch {
  DWORD pid;
  bool enabledOnly;
  HWND found;
};

// The program's windows are all dialogs (message boxes too); the first one
// in the top-to-bottom order of top-level windows is the one in front. A
// minimized window counts; the dialogs it owns are hidden with it. A window
// under an open dialog or message box of its own is disabled.
BOOL CALLBACK FindDialog(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  if (pid != search->pid || !::IsWindowVisible(window)) return TRUE;
  if (search->enabledOnly && !::IsWindowEnabled(window)) return TRUE;
  wchar_t windowClass[16] = {};
  ::GetClassNameW(window, windowClass, _countof(windowClass));
  if (wcscmp(windowClass, L"#32770") != 0) return TRUE;
  search->found = window;
  return FALSE;
}

HWND FrontDialog(DWORD pid, bool enabledOnly) {
  WindowSearch search{pid, enabledOnly, nullptr};
  ::EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Restores the window's owner if it was minimized (which shows the dialogs
// it owns again), then brings the one that takes input to the front. The
// restoring is only posted to the window's thread and waited for a moment
// at most: a copy that is busy (a long re-key or rescue pumps no messages)
// or hung does it when it gets to it. The window that came forward, or null
// when it was gone meanwhile.
HWND BringForward(DWORD pid, HWND window) {
  const HWND root = ::GetAncestor(window, GA_ROOTOWNER);
  if (::IsIconic(root)) {
    ::ShowWindowAsync(root, SW_RESTORE);
    // Once its thread has answered this, it has restored the window and
    // shown the dialogs it owns again; a busy or hung copy is waited for no
    // longer than a moment.
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(root, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kWaitForRestoreMs, &ignored);
  }
  // While it is still minimized its dialogs are hidden, and the one it last
  // showed comes forward with it.
  HWND front = ::GetLastActivePopup(root);
  const bool shows = front && (::IsWindowVisible(front) || ::IsIconic(root));
  if (!shows || !::IsWindowEnabled(front)) front = FrontDialog(pid, true);
  if (!front) front = root;
  if (front != root && ::IsIconic(front)) ::ShowWindowAsync(front, SW_RESTORE);
  ::SetForegroundWindow(front);
  return ::IsWindow(front) ? front : nullptr;
}

// Whether a running copy still holds the folder's mutex. One that is not
// open to this process (another user right) still stands.
bool ClaimStands(const CString& folder) {
  const HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, DataFolderObjectName(folder, L"folder"));
  if (mutex) {
    ::CloseHandle(mutex);
    return true;
  }
  return ::GetLastError() != ERROR_FILE_NOT_FOUND;
}

bool ProcessEnded(DWORD pid) {
  const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!process) return false;  // not ours to ask: keep looking for its window
  const bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  return ended;
}

}  // namespace

CString DataFolderObjectName(const CString& folder, const wchar_t* kind) {
  CString name;
  name.Format(L"Local\\zarvik-%s-%016llx", kind, static_cast<unsigned long long>(Hash(FolderKey(folder))));
  return name;
}

CDataFolderClaim::~CDataFolderClaim() {
  if (m_block) ::CloseHandle(m_block);
  if (m_mutex) ::CloseHandle(m_mutex);
}

FolderClaim CDataFolderClaim::Claim(const CString& folder) {
  const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, DataFolderObjectName(folder, L"folder"));
  const DWORD error = ::GetLastError();
  if (!mutex) {
    // One that exists but is not open to us belongs to a running copy under
    // another user right; any other failure leaves no way to tell, and the
    // start goes on.
    return error == ERROR_ACCESS_DENIED ? FolderClaim::kHeldWithOtherRights : FolderClaim::kClaimed;
  }
  if (error == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(mutex);
    return FolderClaim::kHeld;
  }
  m_mutex = mutex;
  m_block = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD),
                                 DataFolderObjectName(folder, L"process"));
  if (m_block) {
    if (void* view = ::MapViewOfFile(m_block, FILE_MAP_WRITE, 0, 0, sizeof(DWORD))) {
      *static_cast<volatile DWORD*>(view) = ::GetCurrentProcessId();
      ::UnmapViewOfFile(view);
    }
  }
  return FolderClaim::kClaimed;
}

RunningCopy ShowRunningCopy(const CString& folder) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    const DWORD pid = RunningCopyProcessId(folder);
    // A copy on its way out may have destroyed its window just now.
    if (const HWND window = pid != 0 ? FrontDialog(pid, false) : nullptr) {
      if (BringForward(pid, window)) return RunningCopy::kShown;
    }
    if (!ClaimStands(folder) || (pid != 0 && ProcessEnded(pid))) return RunningCopy::kGone;
    if (::GetTickCount() - start >= kWaitForWindowMs) return RunningCopy::kNoWindow;
    ::Sleep(kPollMs);
  }
}

BOOL ClaimDataFolder(CDataFolderClaim& claim, const CString& folder, RunningCopy (*show)(const CString& folder)) {
  for (int attempt = 1;; ++attempt) {
    switch (claim.Claim(folder)) {
      case FolderClaim::kClaimed: return TRUE;
      case FolderClaim::kHeldWithOtherRights:
        // Neither its process id nor its windows are open to this start.
        AfxMessageBox(kRunningWithOtherRightsMessage, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
      case FolderClaim::kHeld: break;
    }
    if (show(folder) != RunningCopy::kGone || attempt >= kClaimAttempts) return FALSE;
  }
}

/*
 * Finds another process's windows by enumeration and polling, then talks to them in two ways.
 * Window text is read and set by sent messages with a time limit, while commands, keys, characters
 * and clicks are posted and return at once, so a caller has to wait for their effect. RemoteList
 * adds a block of memory inside the other process: a request is written there, the list fills it
 * in, and the answer is copied back. Text and RowRect reuse the start of that one block, so their
 * calls must not overlap.
 */
#include "remote_ui.h"

#include <commctrl.h>

#include <vector>

namespace {

constexpr size_t kRemoteBytes = 64 * 1024;
constexpr size_t kTextOffset = 1024;  // where texts go in the lent memory
constexpr UINT kSendTimeoutMs = static_cast<UINT>(kPatienceSeconds * 1000);

struct FindRequest {
  DWORD pid;
  const wchar_t* windowClass;
  const wchar_t* caption;
  HWND found;
};

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  ::GetClassNameW(window, name, 256);
  return name;
}

BOOL CALLBACK MatchTopWindow(HWND window, LPARAM param) {
  auto* request = reinterpret_cast<FindRequest*>(param);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  // Ordered so that only visible windows of the wanted process and class are asked for their text,
  // which can block until the send times out. TRUE continues the enumeration.
  if (pid != request->pid || !::IsWindowVisible(window)) return TRUE;
  if (ClassOf(window) != request->windowClass) return TRUE;
  if (request->caption && TextOf(window) != request->caption) return TRUE;
  request->found = window;
  return FALSE;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, double seconds) {
  const DWORD end = ::GetTickCount() + static_cast<DWORD>(seconds * 1000);
  while (!done()) {
    // The signed difference survives the tick counter's wrap: with end at 0x10 and now at
    // 0xFFFFFFF0 it is -32, so the wait goes on. The condition is tested before the clock, so even
    // a wait of 0 seconds tests it once.
    if (static_cast<LONG>(::GetTickCount() - end) > 0) return false;
    ::Sleep(20);
  }
  return true;
}

HWND FindTopWindow(DWORD pid, const wchar_t* windowClass, const wchar_t* caption) {
  FindRequest request{pid, windowClass, caption, nullptr};
  ::EnumWindows(MatchTopWindow, reinterpret_cast<LPARAM>(&request));
  return request.found;
}

HWND WaitForTopWindow(DWORD pid, const wchar_t* windowClass, const wchar_t* caption, double seconds) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindTopWindow(pid, windowClass, caption)) != nullptr; }, seconds);
  return found;
}

std::wstring TextOf(HWND window) {
  // WM_GETTEXT is carried across processes; a window that never answers is given up on.
  wchar_t buffer[4096] = {};
  DWORD_PTR copied = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_NORMAL, kSendTimeoutMs,
                             &copied)) {
    // A timeout looks the same as an empty text to the caller.
    return L"";
  }
  return std::wstring(buffer, copied);
}

int TextLengthOf(HWND window) {
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &length)) return -1;
  return static_cast<int>(length);
}

bool IsPasswordField(HWND window) {
  return ClassOf(window) == L"Edit" && (::GetWindowLongW(window, GWL_STYLE) & ES_PASSWORD) != 0;
}

InputFocus FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  // A null window would yield thread id 0, which GetGUIThreadInfo takes as the foreground thread,
  // hence the early test.
  if (!window || !::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info)) return {nullptr, nullptr};
  return {info.hwndActive, info.hwndFocus};
}

std::wstring MessageBoxText(HWND box) {
  std::wstring longest;
  for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) != L"Static") continue;
    const std::wstring text = TextOf(child);
    // A message box's icon is a static child too; taking the longest text passes over it.
    if (text.size() > longest.size()) longest = text;
  }
  return longest;
}

HWND VisibleEdit(HWND dialog, int exceptId) {
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) == L"Edit" && ::IsWindowVisible(child) && ::GetDlgCtrlID(child) != exceptId) return child;
  }
  return nullptr;
}

// Posted, not sent, so the call returns even if the command opens a modal dialog.
void PostCommand(HWND dialog, int id) {
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

void PostKey(HWND window, UINT key) {
  ::PostMessageW(window, WM_KEYDOWN, key, 1);
  ::PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

void PostChars(HWND window, const std::wstring& text) {
  for (wchar_t ch : text) ::PostMessageW(window, WM_CHAR, ch, 1);
}

void PostClick(HWND window, int x, int y, bool right) {
  const LPARAM point = MAKELPARAM(x, y);
  ::PostMessageW(window, WM_MOUSEMOVE, 0, point);
  ::PostMessageW(window, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, point);
  ::PostMessageW(window, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, point);
}

// Sent, so unless it times out the text is in place on return, and a caret move posted afterwards
// acts on the new text.
void SetText(HWND window, const std::wstring& text) {
  DWORD_PTR unused = 0;
  ::SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL, kSendTimeoutMs,
                        &unused);
}

// m_process must stay declared before m_remote, whose initializer uses it. If either step fails,
// m_remote is null and Text and RowRect return early.
RemoteList::RemoteList(HWND list, DWORD pid)
    : m_list(list),
      m_process(::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid)),
      m_remote(m_process ? ::VirtualAllocEx(m_process, nullptr, kRemoteBytes, MEM_COMMIT, PAGE_READWRITE) : nullptr) {}

RemoteList::~RemoteList() {
  // Freeing needs the process handle, so it comes before the close.
  if (m_remote) ::VirtualFreeEx(m_process, m_remote, 0, MEM_RELEASE);
  if (m_process) ::CloseHandle(m_process);
}

int RemoteList::Count() const { return static_cast<int>(::SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0)); }

std::wstring RemoteList::Text(int row, int column) const {
  if (!m_remote) return L"?";
  char* remote = static_cast<char*>(m_remote);
  const int capacity = static_cast<int>((kRemoteBytes - kTextOffset) / sizeof(wchar_t));
  LVITEMW item{};
  item.iSubItem = column;
  item.cchTextMax = capacity;
  // An address in the other process, never to be dereferenced here. LVITEMW holds this pointer, so
  // both processes need the same pointer width.
  item.pszText = reinterpret_cast<wchar_t*>(remote + kTextOffset);
  ::WriteProcessMemory(m_process, remote, &item, sizeof item, nullptr);
  const int length = static_cast<int>(::SendMessageW(m_list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote)));
  // The returned length leaves out the terminator: for 3 characters, 4 units or 8 bytes are read.
  std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
  ::ReadProcessMemory(m_process, remote + kTextOffset, text.data(), text.size() * sizeof(wchar_t), nullptr);
  return std::wstring(text.data(), static_cast<size_t>(length));
}

RECT RemoteList::RowRect(int row) const {
  // The left field carries the LVIR code in, and the list overwrites it with the result.
  RECT rect{LVIR_BOUNDS, 0, 0, 0};
  if (!m_remote) return rect;
  ::WriteProcessMemory(m_process, m_remote, &rect, sizeof rect, nullptr);
  ::SendMessageW(m_list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(m_remote));
  ::ReadProcessMemory(m_process, m_remote, &rect, sizeof rect, nullptr);
  return rect;
}

int RemoteList::HeaderBottom() const {
  const HWND header = reinterpret_cast<HWND>(::SendMessageW(m_list, LVM_GETHEADER, 0, 0));
  RECT rect{};
  ::GetWindowRect(header, &rect);
  ::MapWindowPoints(nullptr, m_list, reinterpret_cast<POINT*>(&rect), 2);
  return rect.bottom;
}

// Sums the widths before the column: with widths 100 and 80, column 2 starts at 180. This counts
// from the row's left edge, so callers add RowRect's left.
int RemoteList::ColumnLeft(int column) const {
  int left = 0;
  for (int i = 0; i < column; ++i) left += static_cast<int>(::SendMessageW(m_list, LVM_GETCOLUMNWIDTH, i, 0));
  return left;
}

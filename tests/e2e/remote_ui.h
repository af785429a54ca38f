// Drives the windows of another process from outside, by window messages:
// finding its dialogs and message boxes, typing and clicking by posted
// input messages (so that they pass through the program's own message
// loop), and reading its list control through memory lent in that process.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// How long a wait for the other process gives it: long, since a machine busy
// with other work may keep Wine from starting or answering for many seconds,
// and a wait that succeeds ends as soon as its condition holds.
constexpr double kPatienceSeconds = 90;

// Polls `done` every 20 ms for up to `seconds`; true once it holds.
bool WaitUntil(const std::function<bool()>& done, double seconds = kPatienceSeconds);

// A visible top-level window of process `pid` with the window class and
// caption given (null: any caption); null when there is none.
HWND FindTopWindow(DWORD pid, const wchar_t* windowClass, const wchar_t* caption);
// The same, waiting for it to appear; null after the wait.
HWND WaitForTopWindow(DWORD pid, const wchar_t* windowClass, const wchar_t* caption, double seconds = kPatienceSeconds);

std::wstring TextOf(HWND window);
// The length of a window's text (WM_GETTEXTLENGTH): a password field tells
// another process as much, never its text. -1 when the window does not answer.
int TextLengthOf(HWND window);
bool IsPasswordField(HWND window);  // an edit control that masks what it holds
// The active window and the keyboard focus of the thread that owns `window`;
// null where there is none.
struct InputFocus {
  HWND active;
  HWND focus;
};
InputFocus FocusOf(HWND window);
// The longest text of a static child: a message box's message.
std::wstring MessageBoxText(HWND box);
// The visible child edit window of `dialog` whose control id is not `exceptId`.
HWND VisibleEdit(HWND dialog, int exceptId);

void PostCommand(HWND dialog, int id);  // a button's click, as the button reports it
void PostKey(HWND window, UINT key);    // key down and up
void PostChars(HWND window, const std::wstring& text);
void PostClick(HWND window, int x, int y, bool right = false);  // client coordinates
void SetText(HWND window, const std::wstring& text);

// A list-view control of another process.
class RemoteList {
 public:
  RemoteList(HWND list, DWORD pid);
  ~RemoteList();
  RemoteList(const RemoteList&) = delete;
  RemoteList& operator=(const RemoteList&) = delete;

  int Count() const;
  std::wstring Text(int row, int column) const;
  RECT RowRect(int row) const;  // LVIR_BOUNDS, client coordinates
  int HeaderBottom() const;     // the header's height, client coordinates
  int ColumnLeft(int column) const;

 private:
  HWND m_list;
  HANDLE m_process;
  void* m_remote;  // room for one request in the other process
};

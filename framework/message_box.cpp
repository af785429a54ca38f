#include "framework/message_box.h"
#include "framework/message_box_text.h"

#include "framework/front_window.h"
#include "framework/wnd.h"

#include <vector>

namespace {

MessageBoxHook g_hook = nullptr;
// For each box waiting for its answer, innermost last: whether
// AfxEndMessageBoxes ended it.
std::vector<bool> g_ended;

// The button of a declining person among those `type` shows.
int DecliningAnswer(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDNO;
    case MB_OK: return IDOK;
    default: return IDCANCEL;
  }
}

// A window of the platform's dialog manager with nothing of ours behind it:
// a box of MessageBoxW, or a common dialog.
BOOL CALLBACK ClickDecliningButton(HWND window, LPARAM) {
  wchar_t windowClass[16] = {};
  ::GetClassNameW(window, windowClass, _countof(windowClass));
  if (wcscmp(windowClass, L"#32770") != 0 || CWnd::FromHandlePermanent(window)) return TRUE;
  int id = IDOK;
  for (int candidate : {IDNO, IDCANCEL}) {
    if (::GetDlgItem(window, candidate)) {
      id = candidate;
      break;
    }
  }
  ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(window, id)));
  return TRUE;
}

// The hook answers in place of a box: the owner is disabled meanwhile as the
// platform's box disables it, and the focus it held comes back afterwards
// as it does when the owner is activated again.
int AnswerByHook(const MessageBoxRequest& request) {
  const HWND focus = ::GetFocus();
  const bool disabled = request.owner && ::IsWindowEnabled(request.owner);
  if (disabled) ::EnableWindow(request.owner, FALSE);
  const int answer = g_hook(request);
  if (disabled) ::EnableWindow(request.owner, TRUE);
  if (focus && !::GetFocus() && ::IsWindow(focus)) ::SetFocus(focus);
  return answer;
}

CString ModuleFileName() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
    if (length == 0) return CString();
    if (length < size) return CString(buffer.data(), static_cast<int>(length));
    buffer.resize(buffer.size() * 2);  // truncated: try again with more room
  }
}

}  // namespace

CString AfxGetAppTitle() {
  const CString path = ModuleFileName();
  int start = 0;
  for (int i = 0; i < path.GetLength(); ++i) {
    if (path[i] == L'\\' || path[i] == L'/' || path[i] == L':') start = i + 1;
  }
  CString name = path.Mid(start);
  for (int i = name.GetLength() - 1; i > 0; --i) {
    if (name[i] == L'.') return name.Left(i);
  }
  return name;
}

int AfxMessageBox(const wchar_t* text, UINT type, UINT /*helpId*/) {
  MessageBoxRequest request{CString(text), AfxGetAppTitle(), type, AfxGetFrontWindow()};
  if ((request.type & MB_ICONMASK) == 0) request.type |= MB_ICONEXCLAMATION;
  const std::size_t depth = g_ended.size();
  g_ended.push_back(false);
  // The platform's box disables its owner while it is open.
  int answer;
  if (g_hook) {
    answer = AnswerByHook(request);
    if (g_ended[depth]) answer = DecliningAnswer(request.type);
  } else {
    CString shown = BreakLongWordsForMessageBox(request.text, request.owner);
    answer = MessageBoxW(request.owner, shown, request.caption, request.type);
    shown.SecureEmpty();
  }
  g_ended.resize(depth);
  // A question may quote a password: the box's copies of its text are
  // overwritten before they are let go.
  request.text.SecureEmpty();
  return answer;
}

BOOL AfxIsMessageBoxOpen() { return !g_ended.empty(); }

void AfxEndMessageBoxes() {
  g_ended.assign(g_ended.size(), true);
  ::EnumThreadWindows(::GetCurrentThreadId(), ClickDecliningButton, 0);
}

int AfxMessageBox(const CString& text, UINT type, UINT helpId) { return AfxMessageBox(text.GetString(), type, helpId); }

MessageBoxHook AfxSetMessageBoxHook(MessageBoxHook hook) {
  const MessageBoxHook previous = g_hook;
  g_hook = hook;
  return previous;
}

#include "framework/message_box.h"
#include "framework/message_box_text.h"

#include "framework/front_window.h"

#include <vector>

namespace {

MessageBoxHook g_hook = nullptr;
int g_openBoxes = 0;  // boxes waiting for their answer, nested ones included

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
  ++g_openBoxes;
  // The platform's box disables its owner while it is open.
  int answer;
  if (g_hook) {
    answer = AnswerByHook(request);
  } else {
    CString shown = BreakLongWordsForMessageBox(request.text, request.owner);
    answer = MessageBoxW(request.owner, shown, request.caption, request.type);
    shown.SecureEmpty();
  }
  --g_openBoxes;
  // A question may quote a password: the box's copies of its text are
  // overwritten before they are let go.
  request.text.SecureEmpty();
  return answer;
}

BOOL AfxIsMessageBoxOpen() { return g_openBoxes > 0; }

int AfxMessageBox(const CString& text, UINT type, UINT helpId) { return AfxMessageBox(text.GetString(), type, helpId); }

MessageBoxHook AfxSetMessageBoxHook(MessageBoxHook hook) {
  const MessageBoxHook previous = g_hook;
  g_hook = hook;
  return previous;
}

#include "framework/message_box.h"
#include "framework/message_box_text.h"

#include <vector>

namespace {

MessageBoxHook g_hook = nullptr;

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
  MessageBoxRequest request{CString(text), AfxGetAppTitle(), type};
  if ((request.type & MB_ICONMASK) == 0) request.type |= MB_ICONEXCLAMATION;
  if (g_hook) return g_hook(request);
  request.text = BreakLongWordsForMessageBox(request.text, GetActiveWindow());
  return MessageBoxW(GetActiveWindow(), request.text, request.caption, request.type);
}

int AfxMessageBox(const CString& text, UINT type, UINT helpId) { return AfxMessageBox(text.GetString(), type, helpId); }

MessageBoxHook AfxSetMessageBoxHook(MessageBoxHook hook) {
  const MessageBoxHook previous = g_hook;
  g_hook = hook;
  return previous;
}

#include "framework/shell.h"

#include <shellapi.h>

namespace {

ShellOpenHook g_shellOpenHook = nullptr;

}  // namespace

HINSTANCE AfxShellOpen(const CString& target) {
  if (g_shellOpenHook != nullptr) {
    g_shellOpenHook(target);
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(33));  // what the shell answers on success
  }
  return ::ShellExecuteW(nullptr, L"open", target, nullptr, nullptr, SW_SHOWNORMAL);
}

ShellOpenHook AfxSetShellOpenHook(ShellOpenHook hook) {
  ShellOpenHook previous = g_shellOpenHook;
  g_shellOpenHook = hook;
  return previous;
}

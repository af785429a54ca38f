#include "framework/module_handle.h"

namespace {

HINSTANCE g_instance = nullptr;

}  // namespace

HINSTANCE AfxGetInstanceHandle() { return g_instance ? g_instance : ::GetModuleHandleW(nullptr); }

void AfxSetInstanceHandle(HINSTANCE instance) { g_instance = instance; }

#include "framework/win_app.h"

#include <commctrl.h>

namespace {

CWinApp* g_app = nullptr;

}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp() {
  if (!g_app) g_app = this;
}

CWinApp::~CWinApp() {
  if (g_app != this) return;
  g_app = nullptr;
  AfxSetInstanceHandle(nullptr);
}

HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(id)); }

CWinApp* AfxGetApp() { return g_app; }

int AfxWinMain(HINSTANCE instance) {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  app->m_hInstance = instance;
  AfxSetInstanceHandle(instance);
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);
  app->InitInstance();
  return app->ExitInstance();
}

// The program's entry points. They live here, beside the application class
// every program uses, so that linking the framework always brings them in;
// the C runtime calls wWinMain when linked with -municode and WinMain
// otherwise.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) { return AfxWinMain(instance); }

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return AfxWinMain(instance); }

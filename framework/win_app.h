// CWinApp: the program's one application object. The program defines one
// global object of a class derived from CWinApp; the framework's entry point
// finds it, initialises the common controls and calls InitInstance, where
// the program does all its work (it is made of modal dialogs, so there is no
// message loop). The process then ends with ExitInstance's code.
#pragma once

#include "framework/module_handle.h"
#include "framework/wnd.h"

class CWinApp : public CCmdTarget {
 public:
  // --- construction ---
  // Registers the object as the application (the first one constructed).
  CWinApp();
  ~CWinApp() override;

  // --- attributes ---
  CWnd* m_pMainWnd = nullptr;       // not owned
  HINSTANCE m_hInstance = nullptr;  // set by the entry point, and made the program's module

  // --- operations ---
  // The icon resource `id` of the program's module (null if there is none).
  HICON LoadIcon(UINT id) const;
  // Kept for the start-up sequence; does nothing.
  BOOL Enable3dControlsStatic() { return TRUE; }

  // --- overridables ---
  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return 0; }  // the process's exit code

  // Command handler for help requests (ID_HELP); there is no help: does nothing.
  afx_msg void OnHelp() {}

  DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
// Kept for the start-up sequence; does nothing.
inline void AfxEnableControlContainer() {}

// The start-up sequence run by the entry point: sets m_hInstance (and the
// program's module, framework/module_handle.h),
// initialises the common controls, calls InitInstance and returns
// ExitInstance's code (-1 if there is no application object).
int AfxWinMain(HINSTANCE instance);

// The application: finds the data folder, hands over to a copy already
// running for it, or else runs the first-start or the login dialog, then the
// main window. Everything happens in InitInstance.
#pragma once

#include "framework/win_app.h"

class CVaultApp : public CWinApp {
 public:
  CVaultApp();

  // Returns FALSE on every path: the program ends when it returns.
  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()
};

extern CVaultApp theApp;

// The per-user application-data folder: the registry's Shell Folders value
// AppData as it stands, or, when that cannot be read or does not fit, the
// platform's known roaming application-data folder. Empty when neither is
// available.
CString FindAppDataFolder();

// Where the vault lives and the one open store. Start-up sets the two paths;
// the first-start or login dialog opens the store; every later window uses it.
#pragma once

#include "framework/cstring.h"

class CPasswordStore;

extern CString g_strDataFolder;   // <AppData>/zarvik
extern CString g_strDbPath;       // <AppData>/zarvik/mydb.dat
extern CPasswordStore* g_pStore;  // the open store, set by the first-start or login dialog; null before

#include "store/vault_globals.h"

CString g_strDataFolder;
CString g_strDbPath;
CPasswordStore* g_pStore = nullptr;

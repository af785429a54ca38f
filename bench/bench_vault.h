// The vault the window's benchmarks work on.
#pragma once

#include "framework/cstring.h"

// A vault for the window's benchmarks, as the program holds one open: in a
// new scratch folder named after `purpose`, the store open in g_pStore under
// `password` (g_strDataFolder and g_strDbPath set), the marker and `records`
// records named by `name` stored in one transaction. The folder, or empty
// text when that failed, having said so as `bench`.
CString makeBenchVault(const char* bench, const wchar_t* purpose, const wchar_t* password, int records,
                       CString (*name)(int));

// A backup's time as the windows show it.
#pragma once

#include "framework/cstring.h"

#include <string>

// "YYYYMMDD-HHMMSS" (a backup's stamp) as "YYYY-MM-DD HH:MM:SS"; a stamp of
// another shape as it is.
CString BackupTimeText(const std::string& stamp);

// The local time now as "YYYYMMDD-HHMMSS", the stamp in the names of the
// copies the program keeps beside the vault (damaged copies, backups).
#pragma once

#include <string>

std::string LocalTimeStamp();

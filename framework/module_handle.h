// The program's module: where the framework loads resources from (strings,
// dialog templates, menus, icons). Set by the start-up sequence.
#pragma once

#include <windows.h>

// The module set by the start-up sequence, else the executable's.
HINSTANCE AfxGetInstanceHandle();
// Makes `instance` the program's module (null: the executable's again).
void AfxSetInstanceHandle(HINSTANCE instance);

// The window of this thread that is in front for the user: the one a new
// message box belongs to, whether or not this program is the active one.
#pragma once

#include <windows.h>

// The main window, or, while a modal window runs over it (a modal window
// disables its owner), the last one of that chain. Without a main window the
// chain starts at a visible window of this thread that nobody owns. Null
// when this thread shows no window.
HWND AfxGetFrontWindow();

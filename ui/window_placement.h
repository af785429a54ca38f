// Where the main window stood when it last ended, kept per user: under
// HKEY_CURRENT_USER\<key>, the value kPlacementValue holds the window's
// WINDOWPLACEMENT as REG_BINARY (its normal rectangle in workspace
// coordinates, and whether it was maximized). Written as the window ends,
// read as it starts.
#pragma once

#include "ui/user_settings.h"

#include <windows.h>

// The program's own value (under kSettingsKey).
constexpr const wchar_t* kPlacementValue = L"WindowPlacement";

// Puts the window where the placement kept under `key` says, at least
// `minimum` in size, maximized if it was; a window that was minimized comes
// back as it was before. False, with the window left where it is, when
// nothing usable is kept: no value, a value of another size, or a rectangle
// on no monitor (a screen taken away since). A window that is not maximized
// stays hidden.
bool RestoreWindowPlacement(HWND window, const wchar_t* key, SIZE minimum);
// Keeps the window's placement under `key`.
void SaveWindowPlacement(HWND window, const wchar_t* key);

// How the password dialogs read what was typed: the edit field's text with
// white space trimmed at both ends (the field itself keeps it), at most 32
// characters, and an empty entry standing for the built-in default password.
#pragma once

#include "framework/wnd.h"

constexpr int kMaxPasswordLength = 32;

// The trimmed text of the dialog's edit control id.
CString ReadPasswordEntry(CWnd& dialog, int id);

// The password an accepted entry stands for.
CString PasswordForEntry(const CString& entry);

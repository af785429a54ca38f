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

// Gives the keyboard focus to the dialog's edit control id, its text
// selected, so that a password can be typed at once.
void FocusPasswordEntry(CWnd& dialog, int id);

// The messages a dialog with two entries shows when they differ or when the
// password is too long; each dialog words them its own way.
struct EntryPairMessages {
  const wchar_t* differ;
  const wchar_t* tooLong;
};

// Reads two entries that must agree (after trimming) and fit, in that order
// of checks. Shows the dialog's message and returns FALSE when they do not.
// Empty entries stand for the built-in password only once the question has
// been answered Yes; No returns FALSE with the focus in the first entry.
// Otherwise sets password to what the entries stand for.
BOOL ReadAgreeingEntries(CWnd& dialog, int firstId, int secondId, const EntryPairMessages& messages, CString& password);

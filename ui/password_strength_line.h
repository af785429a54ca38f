// The new login password's strength, as the first-start and change-password
// dialogs show it under their fields while it is typed, and the question
// before a weak one is taken.
#pragma once

#include "framework/wnd.h"

// The line for a password whose estimate is log10Guesses: its class and
// how soon a copied password file would be opened by guessing.
CString StrengthLineText(double log10Guesses);

// Puts the strength of the password typed in the dialog's edit control
// entryId (trimmed, as the dialogs read it) into its static control lineId;
// an empty entry leaves the line empty.
void ShowPasswordStrength(CWnd& dialog, int entryId, int lineId);

// On OK: whether the password typed in entryId may be taken. One estimated
// below 10^12 guesses is taken only when the question is answered Yes (No is
// the default); No leaves the focus in the entry. An empty entry asks
// nothing here: it has its own question.
BOOL AcceptPasswordStrength(CWnd& dialog, int entryId);

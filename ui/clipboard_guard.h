// Copies of user names and passwords on the clipboard: each is marked so
// that clipboard history and the cloud clipboard leave it out, and it is
// taken off the clipboard again after a while and when the program ends,
// unless something else has been copied since.
#pragma once

#include <windows.h>

// How long a copied secret stays on the clipboard.
constexpr UINT kSecretClipboardMilliseconds = 30000;

// Sets how long a copied secret stays on the clipboard (0: the default);
// returns the setting before. For tests, which shorten it.
UINT SetSecretClipboardDelay(UINT milliseconds);

// Makes `text` the clipboard's only entry, with the formats that keep it out
// of clipboard history and the cloud clipboard, opening the clipboard for
// `owner`, and starts the wait after which it is taken off again. A clipboard
// held open elsewhere is tried again for about half a second. FALSE, with
// nothing watched, when the clipboard cannot be written.
BOOL CopySecretToClipboard(HWND owner, const wchar_t* text, int length);

// Empties the clipboard now if it still holds the last secret copied; stops
// the wait. Called when the program ends.
void ClearSecretFromClipboard();

// Whether a copied secret is being waited on.
BOOL IsSecretOnClipboardWatched();

// How long the last secret copied still has on the clipboard before it is
// taken off, in milliseconds; 0 once it is gone, taken off or replaced by
// something copied since (the wait may not have noticed yet).
DWORD SecretClipboardMillisecondsLeft();

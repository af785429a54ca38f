// The text of a message box as it is put on the screen. The platform's box
// grows as wide as the longest word of its text (under Wine a long name
// without spaces made a box thousands of pixels wide, its question off
// screen). Words wider than half the work area are broken into lines.
#pragma once

#include "framework/cstring.h"

#include <windows.h>

// `text` with a line break inserted wherever a word (a run of characters
// without white space or an ideograph, after which the platform may break a
// line) is wider than half the work area of the monitor of `owner`, in the
// platform's message-box font. Other texts come back unchanged.
CString BreakLongWordsForMessageBox(const CString& text, HWND owner);

// The same on a device context with the message-box font selected, for
// lines at most `maxWidth` pixels wide.
CString BreakLongWords(const CString& text, HDC dc, int maxWidth);

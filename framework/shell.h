// The shell's "open" action on a target (a web address, a "mailto:" address),
// and a hook through which tests see the call without starting anything.
#pragma once

#include "framework/cstring.h"

// ShellExecuteW with the "open" verb, no parameters, no working folder, shown
// normally; the shell's answer is returned as it comes.
HINSTANCE AfxShellOpen(const CString& target);

// With a hook set, AfxShellOpen hands the target to it instead of the shell.
// Returns the previous hook; null removes the hook.
using ShellOpenHook = void (*)(const CString& target);
ShellOpenHook AfxSetShellOpenHook(ShellOpenHook hook);

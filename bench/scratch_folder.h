// A folder of a benchmark's own under the temporary folder, removed with
// what it holds when the benchmark is done.
#pragma once

#include "framework/cstring.h"

// A new empty folder named after `purpose`; empty text when none can be made.
CString makeScratchFolder(const wchar_t* purpose);
// Removes the files in `folder`, then the folder.
void removeFolder(const CString& folder);

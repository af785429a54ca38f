// What the rows of the main window's record list carry, and the messages
// about them that the cell editors' commit sends or posts to the window.
#pragma once

#include "framework/cstring.h"

#include <windows.h>

// Posted to the main window to reload the list from the store; no parameters.
#define WM_RELOAD_LIST (WM_USER + 100)
// Sent by a cell editor to its list's parent before an edit begins or is
// committed; no parameters. Nonzero refuses the edit: the rows are not
// current (a reload met a busy file), and the window has said so.
#define WM_REFUSE_STALE_EDIT (WM_USER + 101)
// Sent by a cell editor to its list's parent when its commit stored the
// new-record row as a record; lParam is the record's row id.
#define WM_NEW_RECORD_STORED (WM_USER + 102)

// The item data of every row of the record list, owned by the list's rows
// (CRecordList, record_list.h).
struct ROWDATA {
  int nIndex;  // the row's position when it was inserted or last numbered
  int nRowId;  // the record's row id, or -1 for the new-record row
};

// The search keyword, trimmed and lower-cased; empty when the program
// starts. The main window sets it as the search field changes.
extern CString g_strKeyword;

// What the record list shows besides its records, shared by the main window
// and the cell editors' commit rules: the masks, the cell length, the way a
// record text is quoted and shaped. Its words are in ui/ui_texts.h.
#pragma once

#include "framework/cstring.h"

// The item data row id of the new-record row, which exists only on screen.
constexpr int kNewRecordRowId = -1;

// A stored user name or password as the list shows it after loading...
constexpr const wchar_t* kListMask = L"*******";
// ...and after an edit stored it.
constexpr const wchar_t* kEditMask = L"******";

// The most a cell editor takes. A longer text stored from elsewhere is still
// shown whole, and kept unless it is edited.
constexpr int kMaxCellTextLength = 1000;

// A record text as a question or message quotes it: at most its first 60
// characters, then "…", so that the box stays narrower than the screen.
CString QuoteRecordText(const CString& text);
// A typed text as the store takes it, by the rules an import follows too
// (record_text_rules.h): a name or user name on one line (each line break
// pasted into the editor one space) and trimmed, a password trimmed.
CString ShapeTypedText(int column, const CString& text);

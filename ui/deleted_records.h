// The records deleted while the vault is open, so that a delete can be
// undone: the last kMostDeletedRecords of them, newest first, with their
// name, user name, password and row id. They are held in memory only, never
// written anywhere, and overwritten before they are let go: when one is put
// back, when one is dropped as the oldest, and when they are wiped (at the
// lock and when the main window ends).
#pragma once

#include "framework/cstring.h"

constexpr int kMostDeletedRecords = 20;

// Deletes the record from the store, as CPasswordStore::DeleteRecord does,
// keeping its texts first; they are kept only when the delete worked and
// the record was there. FALSE when the store did not delete it.
BOOL DeleteRecordKeepingCopy(int rowId);

// Whether a deleted record waits to be put back.
bool HasDeletedRecords();

// How an undo ended.
enum class UndoDeleteOutcome {
  kNothingToUndo,
  kRestored,   // the newest deleted record is stored again, and no longer kept
  kNameTaken,  // another record bears its name now: nothing changed, it stays kept
  kFailed,     // the store did not take it: nothing changed, it stays kept
};

// Puts the newest deleted record back into the store, under its old row id
// when no record holds it now. `rowId` gets the row id it was stored under,
// `name` its name (both unless there was nothing to undo).
UndoDeleteOutcome UndoNewestDelete(int& rowId, CString& name);

// Overwrites and forgets every deleted record.
void WipeDeletedRecords();

// What the main window tells the user when its read of the record list
// stopped short, and, for a damaged vault, the rescue it offers.
#pragma once

#include "store/password_store.h"

// Answers a failed read of the list (outcome other than kReadComplete):
// tells the user what happened and, for a damaged vault, keeps a copy of
// the file and asks whether to rescue its records. TRUE when the vault was
// rescued and the list must be read again.
BOOL AnswerReadFailure(ReadOutcome outcome);

// A path as the user's file windows write it: with backslashes.
CString AsWindowsPath(const CString& path);

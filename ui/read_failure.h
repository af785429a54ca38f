// What the main window tells the user when its read of the record list
// stopped short, and, for a damaged vault, the rescue it offers.
#pragma once

#include "store/password_store.h"

// What the window does after a failed read has been answered.
enum ReadAnswer {
  kShowAsRead,  // the list shows what was read
  kReadAgain,   // the vault was rescued: the list must be read again
  kEndWindow,   // the store can no longer be read: the window (and the program) ends
};

// Answers a failed read of the list (outcome other than kReadComplete):
// tells the user what happened and, for a damaged vault, keeps a copy of
// the file and asks whether to rescue its records. A read that fails while
// that question waits (a reload dispatched by the question's own loop) is
// not asked about again.
ReadAnswer AnswerReadFailure(ReadOutcome outcome);

// A path as the user's file windows write it: with backslashes.
CString AsWindowsPath(const CString& path);

// How the store's reads, logins and rescues end: the verdicts the windows
// act on, without anything of the engine behind them.
#pragma once

// How a read of every record ended.
enum ReadOutcome {
  kReadComplete,     // every record was read
  kReadUnavailable,  // the file could not be read just now (busy past the wait, an I/O error); nothing is wrong with it
  kReadDamaged,      // the engine found the file damaged, while it still opens under this store's key; out holds
                     // what could be read (every record, when only the marker's page is damaged)
  kReadReplaced,     // page 1 no longer opens under this store's key: the file was changed by someone else
};

// How the check of the marker at a login ended.
enum MarkerCheck {
  kMarkerMatches,     // the key is the vault's own: the marker reads back, or the vault is damaged under the key
  kMarkerDiffers,     // the marker reads as another text, or the file does not open under the key: a wrong password
  kMarkerUnreadable,  // the file could not be read just now (busy past the wait, an I/O error): the key is untested
};

// How a rescue of a damaged vault ended.
enum RescueOutcome {
  kRescued,                  // the new vault is in place, and the store's connection reads it
  kRescueFailed,             // dbPath is as it was, and the store stays on it
  kRescueJournalBeside,      // not tried: a rollback journal lies beside dbPath, whose pages may be half
                             // of a change; dbPath is as it was, and the store stays on it
  kRescueNotReopened,        // the new vault is in place, but the store's connection could not read it:
                             // the store is closed, and nothing more is written
  kRescueFailedNotReopened,  // dbPath is as it was, but the store's connection could not open it again:
                             // the store is closed, and nothing more is written
};

// How putting a deleted record back ended.
enum RecordRestoreOutcome {
  kRecordRestored,       // the record is stored again
  kRecordNameTaken,      // another record bears its name: nothing was stored
  kRecordRestoreFailed,  // the file could not be read or written: nothing was stored
};

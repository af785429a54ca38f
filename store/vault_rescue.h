// A damaged vault: a copy of it kept before anything is written, and the
// rescue of every record that can still be read into a new vault that takes
// its place. Paths are UTF-8.
#pragma once

#include "store/new_vault.h"
#include "store/store_outcomes.h"

#include <string>
#include <vector>

struct sqlite3;

// Copies the vault at dbPath (and its rollback journal, if one lies beside
// it, to the copy's name with "-journal" appended) to
// dbPath + ".damaged-YYYYMMDD-HHMMSS" in local time, with "-2", "-3" ...
// appended when that name is taken. A copy made earlier of the same bytes
// (and the same journal, or none) serves again: then no new copy is made and
// *earlier (if given) becomes true. The copies are made under unfinished
// names and take their own names only when whole and on the disk, the
// journal's first, so that a copy cut short never stands under a copy's
// name. Never overwrites anything; returns the copy's path, or the empty
// text when no copy could be made (then nothing new is left).
std::string KeepDamagedCopy(const std::string& dbPath, bool* earlier = nullptr);

// The name under which KeepDamagedCopy makes a copy before it is whole
// (its journal's: with "-journal" appended).
std::string UnfinishedCopyPath(const std::string& dbPath);

// Every record that SQLite's recovery extension can still read from the
// database open on db (keyed, if at all): the rows of table password, and
// the rows of three fields on pages that the table no longer reaches (below
// a damaged page, or with the schema lost). A record is taken only when its
// texts read as the store writes them (UTF-8 text); of two with one row id
// the table's own is kept. In row-id order; false when the recovery failed.
bool RecoverRecords(sqlite3* db, std::vector<VaultRecord>* out);

// Whether the vault at dbPath, read as the store's connection reads it
// (under its key), still holds the marker somewhere the recovery extension
// can find it: proof that the key is the vault's own when page 1 no longer
// decrypts to a database (damaged), where another key finds nothing.
bool MarkerSurvives(const std::string& dbPath, const std::string& marker);

// Where the records of a rescue came from.
struct RescueSources {
  int fromFile = 0;           // read from the damaged file
  int fromBackup = 0;         // added from the backup used: those whose names the file's records lack
  std::string backupStamp;    // the backup used ("YYYYMMDD-HHMMSS"); empty when none was
  int backupsNotOpening = 0;  // backups passed over, newer than the one used (every one, when none was): they
                              // do not open under the key (another password) or cannot be read
};

// Rescues the store's vault at dbPath: recovers its records from its pages
// read through a connection keyed as the store's, then adds the records of
// the newest backup (vault_backups.h) that opens under the same key whose
// names the recovered ones lack (MergeBackupRecords), builds a new vault of
// them beside it under the same key, all or nothing, and puts it in place of
// dbPath, with the store's connection moved onto it. rescued: how many
// records the new vault holds; sources (if given): where they came from.
RescueOutcome RescueStoreVault(const std::string& dbPath, const std::string& marker, int* rescued,
                               RescueSources* sources = nullptr);

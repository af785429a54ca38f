// The rescue's second source: the records of a backup that the records read
// from a damaged file lack.
#pragma once

#include "store/new_vault.h"

#include <vector>

// Fills merged (emptied first) with the rescued records, then each record of
// backup whose name no rescued record bears. A record of backup with the
// name of a rescued one adds nothing: the same name, user name and password
// is that record, and other values under its name are older than the
// rescued ones, which stand. Row ids are kept where no record before took
// them; a record whose row id is taken gets a new one (0). Every text is
// copied: the sources stay theirs to wipe. Returns how many came from backup.
int MergeBackupRecords(const std::vector<VaultRecord>& rescued, const std::vector<VaultRecord>& backup,
                       std::vector<VaultRecord>* merged);

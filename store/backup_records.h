// What a backup of the vault holds, read under the store's key: its records
// for a rescue, and their number for the restore's list. A backup is opened
// read-only through a connection of its own and never changed. Paths are
// UTF-8.
#pragma once

#include "store/new_vault.h"

#include <string>
#include <vector>

// Reads every record of the vault file at path, in row-id order, through a
// read-only connection keyed as the store's. False (and out empty) when the
// file does not open under that key (its marker row is not marker: another
// password) or a read fails on the way (a damaged file).
bool ReadBackupRecords(const std::string& path, const std::string& marker, std::vector<VaultRecord>* out);

// How many records the vault file at path holds, read as ReadBackupRecords
// reads it; -1 when it does not open under the store's key or cannot be read.
int CountBackupRecords(const std::string& path, const std::string& marker);

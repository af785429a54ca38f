// The store's side of an import and an export: every record read from, and
// many stored into, the vault open on the store's one connection
// (engine_access.h).
#pragma once

#include "store/new_vault.h"
#include "store/planned_records.h"
#include "store/secret_buffers.h"

#include <vector>

// Every record of the vault in row-id order (row ids set) into records,
// emptied first. False, with records empty, when the read failed; the
// engine's result code is then LastResultCode(). Out of memory it throws
// std::bad_alloc, records emptied.
bool ReadStoreRecords(SecretRecords* records);

// Whether the last read or write of the store failed only because the file
// could not be read just now (busy past the wait, an I/O error): another try
// may work, and nothing is wrong with the file.
bool LastFailureWasBusy();

// Adds the records (their row ids are ignored: each gets a new one) in one
// transaction: all of them, or, when any step fails (a statement, the
// commit, a write or sync of the file), none, and the vault is left as it
// was (a journal the failure left is rolled back by the next read). True
// when all were stored; an empty list stores nothing and succeeds. Out of
// memory it rolls back, wipes its copies and throws std::bad_alloc.
bool StoreImportedRecords(const std::vector<VaultRecord>& records);

// The same for the records an import planned.
bool StorePlannedRecords(const PlannedRecords& records);

#include "ui/deleted_records.h"

#include "framework/cstring_array.h"
#include "store/password_store.h"
#include "store/vault_globals.h"

#include <deque>
#include <memory>

namespace {

// Each record lives in a block of its own, so that the list's growing and
// shrinking moves pointers, never texts.
struct DeletedRecord {
  int rowId = 0;
  CString name;
  CString userName;
  CString password;

  DeletedRecord() = default;
  DeletedRecord(const DeletedRecord&) = delete;
  DeletedRecord& operator=(const DeletedRecord&) = delete;
  ~DeletedRecord() {
    name.SecureEmpty();
    userName.SecureEmpty();
    password.SecureEmpty();
  }
};

// Newest first. What is left when the program ends is wiped with it.
std::deque<std::unique_ptr<DeletedRecord>> g_deleted;

// The record's three texts, taken over from the store's read (whose own
// buffers are wiped); null when it could not be read or is gone.
std::unique_ptr<DeletedRecord> ReadWhole(int rowId) {
  CStringArray texts;
  std::unique_ptr<DeletedRecord> record;
  if (g_pStore->ReadRecord(rowId, texts) && texts.GetSize() == 3) {
    record = std::make_unique<DeletedRecord>();
    record->rowId = rowId;
    record->name = std::move(texts[0]);
    record->userName = std::move(texts[1]);
    record->password = std::move(texts[2]);
  }
  texts.SecureRemoveAll();
  return record;
}

}  // namespace

BOOL DeleteRecordKeepingCopy(int rowId) {
  if (!g_pStore) return FALSE;
  // A record that cannot be read whole is still deleted, as it always was;
  // there is just nothing to put back.
  std::unique_ptr<DeletedRecord> record = ReadWhole(rowId);
  if (!g_pStore->DeleteRecord(rowId)) return FALSE;
  if (!record) return TRUE;
  g_deleted.push_front(std::move(record));
  while (g_deleted.size() > static_cast<size_t>(kMostDeletedRecords)) g_deleted.pop_back();
  return TRUE;
}

bool HasDeletedRecords() { return !g_deleted.empty(); }

UndoDeleteOutcome UndoNewestDelete(int& rowId, CString& name) {
  if (g_deleted.empty() || !g_pStore) return UndoDeleteOutcome::kNothingToUndo;
  const DeletedRecord& record = *g_deleted.front();
  name = record.name;
  rowId = record.rowId;
  int restoredRowId = 0;
  switch (g_pStore->RestoreRecord(record.rowId, record.name, record.userName, record.password, restoredRowId)) {
    case kRecordRestored:
      rowId = restoredRowId;
      g_deleted.pop_front();
      return UndoDeleteOutcome::kRestored;
    case kRecordNameTaken: return UndoDeleteOutcome::kNameTaken;
    case kRecordRestoreFailed: break;
  }
  return UndoDeleteOutcome::kFailed;
}

void WipeDeletedRecords() { g_deleted.clear(); }

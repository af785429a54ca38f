#include "store/password_store.h"

#include "base/secure_wipe.h"
#include "codec/codec.h"
#include "framework/message_box.h"
#include "store/engine_access.h"
#include "store/new_vault.h"
#include "store/store_texts.h"
#include "store/text_convert.h"
#include "store/vault_rescue.h"
#include "zarvik_settings.h"

#include <sqlite3.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace {

// Adds a row's cells to the rows of the query running now (context).
void CollectRow(void* rows, int count, const char* const* values, const int* lengths) {
  CStringArray* into = static_cast<CStringArray*>(rows);
  for (int i = 0; i < count; ++i) {
    CString cell = Utf8ToWide(values[i], lengths[i]);
    into->Add(std::move(cell));
    // A short text stays behind in the moved-from cell's own buffer.
    cell.SecureEmpty();
  }
}

// Hands on, of a row of every record, the row id and the name: the engine
// has read the other cells (a damaged page under them is found), but they
// stay in it.
struct NameForwarding {
  RecordNameCallback onRecord;
  void* context;
};

void ForwardIdAndName(void* forwarding, int count, const char* const* values, const int* lengths) {
  const NameForwarding* to = static_cast<const NameForwarding*>(forwarding);
  int rowId = 0;
  if (count < 1 || std::sscanf(values[0], "%d", &rowId) != 1) rowId = 0;
  if (count < 2) {
    to->onRecord(to->context, rowId, "", 0);
  } else {
    to->onRecord(to->context, rowId, values[1], lengths[1]);
  }
}

constexpr const char* kEveryRecord = "select ROWID,passwordname,username,password from password";

const char* ColumnOf(int field) {
  switch (field) {
    case kFieldName: return "passwordname";
    case kFieldUserName: return "username";
    case kFieldPassword: return "password";
    default: return nullptr;
  }
}

// The first cell of a result, or the empty text when it has no row.
CString FirstCell(const CStringArray& rows) { return rows.GetSize() > 0 ? rows[0] : CString(); }

}  // namespace

CPasswordStore::CPasswordStore(const CString& dbPath, const CString& password) {
  std::string key = WideToUtf8(password);
  const bool opened = OpenDatabase(WideToUtf8(dbPath).c_str(), key);
  WipeString(key);
  if (!opened) {
    AfxMessageBox(kOpenDatabaseFailedMessage, MB_OK);
    std::fflush(stderr);
    ExitProcess(static_cast<UINT>(-1));
  }
  // On a file that has them already (or under a wrong key) these fail, and
  // only standard error hears of it. A file that cannot be read just now is
  // not waited on a second time.
  if (!ExecStatement("create table key(key TEXT)") && UnreadableNow(LastResultCode())) return;
  ExecStatement("create table password(passwordname TEXT,username TEXT,password TEXT)");
}

CPasswordStore::~CPasswordStore() { CloseDatabase(); }

BOOL CPasswordStore::RunStatement(const char* sql, std::initializer_list<std::reference_wrapper<const CString>> params,
                                  CStringArray& out, BOOL collect) {
  std::vector<std::string> utf8;
  utf8.reserve(params.size());
  for (const CString& p : params) utf8.push_back(WideToUtf8(p));
  const bool ok = collect ? QueryInto(sql, utf8, out) : ExecStatement(sql, utf8);
  for (std::string& text : utf8) WipeString(text);
  return ok;
}

bool CPasswordStore::QueryInto(const char* sql, const std::vector<std::string>& params, CStringArray& out) {
  CStringArray rows;
  const bool ok = QueryStatement(sql, params, CollectRow, &rows);
  // Only the caller keeps the rows, uncopied; it decides when they go.
  out.SecureRemoveAll();
  out.Swap(rows);
  return ok;
}

int CPasswordStore::InsertRecord(const CString& name, const CString& userName, const CString& password) {
  CStringArray unused;
  if (!RunStatement("insert into password(passwordname,username,password) values(?1,?2,?3)", {name, userName, password},
                    unused, FALSE)) {
    return 0;
  }
  // The id of the row just inserted, even when older rows bear its name.
  return static_cast<int>(LastInsertRowId());
}

BOOL CPasswordStore::ListRecords(CStringArray& out) { return ReadAllRecords(out) == kReadComplete; }

ReadOutcome CPasswordStore::ReadAllRecords(CStringArray& out) { return JudgeRead(QueryInto(kEveryRecord, {}, out)); }

ReadOutcome CPasswordStore::ReadRecordNames(RecordNameCallback onRecord, void* context) {
  NameForwarding forwarding{onRecord, context};
  return JudgeRead(QueryStatement(kEveryRecord, {}, ForwardIdAndName, &forwarding));
}

ReadOutcome CPasswordStore::JudgeRead(bool read) {
  const int failure = LastResultCode();
  if (!read && failure != SQLITE_CORRUPT && failure != SQLITE_NOTADB) return kReadUnavailable;
  // The engine's verdict of damage stands only for a file that is still this
  // store's own. A read that worked may still have passed over a damaged
  // page elsewhere: the marker's.
  switch (JudgeKey()) {
    case KeyVerdict::kOwnSound: return read ? kReadComplete : kReadDamaged;
    case KeyVerdict::kOwnDamaged: return kReadDamaged;
    case KeyVerdict::kAnother: return read ? kReadComplete : kReadReplaced;
    case KeyVerdict::kUntested: return read ? kReadComplete : kReadUnavailable;
  }
  return kReadUnavailable;
}

BOOL CPasswordStore::UpdateField(int rowId, int field, const CString& text) {
  const char* column = ColumnOf(field);
  if (column == nullptr) return FALSE;
  const std::string sql = std::string("update password set ") + column + "=?1 where ROWID=" + std::to_string(rowId);
  CStringArray unused;
  return RunStatement(sql.c_str(), {text}, unused, FALSE);
}

BOOL CPasswordStore::ReadField(int rowId, int field, CString& out) {
  out.Empty();
  if (field != kFieldUserName && field != kFieldPassword) return FALSE;
  const std::string sql =
      std::string("select ") + ColumnOf(field) + " from password where ROWID=" + std::to_string(rowId);
  CStringArray rows;
  const BOOL ok = RunStatement(sql.c_str(), {}, rows, TRUE);
  out = FirstCell(rows);
  rows.SecureRemoveAll();
  return ok;
}

BOOL CPasswordStore::DeleteRecord(int rowId) {
  const std::string sql = "delete from password where ROWID=" + std::to_string(rowId);
  CStringArray unused;
  return RunStatement(sql.c_str(), {}, unused, FALSE);
}

BOOL CPasswordStore::ReadMarker(CString& out) {
  CStringArray rows;
  const BOOL ok = RunStatement("select key from key", {}, rows, TRUE);
  out = FirstCell(rows);
  return ok;
}

MarkerCheck CPasswordStore::CheckMarker() {
  if (UnreadableNow(LastResultCode())) return kMarkerUnreadable;
  switch (JudgeKey()) {
    case KeyVerdict::kOwnSound:
    case KeyVerdict::kOwnDamaged: return kMarkerMatches;
    case KeyVerdict::kAnother: return kMarkerDiffers;
    case KeyVerdict::kUntested: return kMarkerUnreadable;
  }
  return kMarkerDiffers;
}

CPasswordStore::KeyVerdict CPasswordStore::JudgeKey() {
  CString marker;
  ReadMarker(marker);
  switch (LastResultCode()) {
    case SQLITE_OK: return marker == ZARVIK_MARKER ? KeyVerdict::kOwnSound : KeyVerdict::kAnother;
    // A wrong key never gets past page 1: its header does not decrypt
    // (SQLITE_NOTADB). Damage found beyond it is damage to the vault of
    // the key that read page 1.
    case SQLITE_CORRUPT: return KeyVerdict::kOwnDamaged;
    // A vault whose page 1 is damaged still opens under its own key, so that
    // the main window can offer to rescue its records: the marker is still
    // found on its page under that key, where another key finds nothing.
    case SQLITE_NOTADB:
      return MarkerSurvives(StorePath(), WideToUtf8(CString(ZARVIK_MARKER))) ? KeyVerdict::kOwnDamaged
                                                                             : KeyVerdict::kAnother;
    default: return UnreadableNow(LastResultCode()) ? KeyVerdict::kUntested : KeyVerdict::kAnother;
  }
}

BOOL CPasswordStore::WriteMarker() {
  CStringArray unused;
  const CString marker(ZARVIK_MARKER);
  return RunStatement("insert into key(key) values(?1)", {marker}, unused, FALSE);
}

BOOL CPasswordStore::ChangeKey(const CString& newPassword, RekeyTally* backups) {
  std::string key = WideToUtf8(newPassword);
  CodecKey* oldKey = backups != nullptr ? CopyStoreKey() : nullptr;
  const int rc = RekeyDatabase(key);
  WipeString(key);
  if (rc == 0 && backups != nullptr) {
    CodecKey* newKey = CopyStoreKey();
    *backups = RekeyBackups(StorePath(), oldKey, newKey);
    codecFreeKey(newKey);
  }
  codecFreeKey(oldKey);
  return rc == 0;
}

BOOL CPasswordStore::CreateVault(const CString& dbPath, const CString& password) {
  std::string key = WideToUtf8(password);
  const bool created = CreateVaultFile(WideToUtf8(dbPath), key, WideToUtf8(CString(ZARVIK_MARKER)));
  WipeString(key);
  return created;
}

CString CPasswordStore::KeepDamagedCopy(const CString& dbPath, BOOL* earlier) {
  bool earlierCopy = false;
  const std::string copy = ::KeepDamagedCopy(WideToUtf8(dbPath), &earlierCopy);
  if (earlier != nullptr) *earlier = earlierCopy;
  return Utf8ToWide(copy.data(), static_cast<int>(copy.size()));
}

RescueOutcome CPasswordStore::RescueRecords(const CString& dbPath, int& rescued, RescueSources* sources) {
  return RescueStoreVault(WideToUtf8(dbPath), WideToUtf8(CString(ZARVIK_MARKER)), &rescued, sources);
}

void CPasswordStore::StopWriting() { StopWrites(); }

BOOL CPasswordStore::IsWritingStopped() { return WritesStopped(); }

// A deleted record read whole before it goes, and put back where it stood.
#include "base/secure_wipe.h"
#include "store/engine_access.h"
#include "store/password_store.h"
#include "store/text_convert.h"

#include <string>
#include <vector>

BOOL CPasswordStore::ReadRecord(int rowId, CStringArray& out) {
  const std::string sql = "select passwordname,username,password from password where ROWID=" + std::to_string(rowId);
  return RunStatement(sql.c_str(), {}, out, TRUE);
}

RecordRestoreOutcome CPasswordStore::RestoreRecord(int rowId, const CString& name, const CString& userName,
                                                   const CString& password, int& restoredRowId) {
  restoredRowId = 0;
  // Names are unique, as the list's edits keep them.
  CStringArray bearers;
  if (!RunStatement("select count(*) from password where passwordname=?1", {name}, bearers, TRUE) ||
      bearers.GetSize() != 1) {
    return kRecordRestoreFailed;
  }
  if (bearers[0] != L"0") return kRecordNameTaken;
  // Its old row id keeps its place in the list's order; a null one is the
  // engine's next.
  const std::string id = std::to_string(rowId);
  const std::string sql =
      "insert into password(ROWID,passwordname,username,password) values((select case when exists"
      "(select 1 from password where ROWID=" +
      id + ") then null else " + id + " end),?1,?2,?3)";
  // Bound as UTF-8 made here and wiped after: no copy of the texts is let go unwiped.
  std::vector<std::string> texts;
  texts.reserve(3);
  for (const CString* text : {&name, &userName, &password}) texts.push_back(WideToUtf8(*text));
  const bool stored = ExecStatement(sql.c_str(), texts);
  for (std::string& text : texts) WipeString(text);
  if (!stored) return kRecordRestoreFailed;
  restoredRowId = static_cast<int>(LastInsertRowId());
  return kRecordRestored;
}

// A deleted record read whole before it goes, and put back where it stood.
#include "store/engine_access.h"
#include "store/password_store.h"

#include <string>

BOOL CPasswordStore::ReadRecord(int rowId, CStringArray& out) {
  const std::string sql = "select passwordname,username,password from password where ROWID=" + std::to_string(rowId);
  return RunStatement(sql.c_str(), {}, out, TRUE);
}

RestoreOutcome CPasswordStore::RestoreRecord(int rowId, const CString& name, const CString& userName,
                                             const CString& password, int& restoredRowId) {
  restoredRowId = 0;
  // Names are unique, as the list's edits keep them.
  CStringArray bearers;
  if (!RunStatement("select count(*) from password where passwordname=?1", {name}, bearers, TRUE) ||
      bearers.GetSize() != 1) {
    return kRestoreFailed;
  }
  if (bearers[0] != L"0") return kRestoreNameTaken;
  // Its old row id keeps its place in the list's order; a null one is the
  // engine's next.
  const std::string id = std::to_string(rowId);
  const std::string sql =
      "insert into password(ROWID,passwordname,username,password) values((select case when exists"
      "(select 1 from password where ROWID=" +
      id + ") then null else " + id + " end),?1,?2,?3)";
  CStringArray unused;
  if (!RunStatement(sql.c_str(), {name, userName, password}, unused, FALSE)) return kRestoreFailed;
  restoredRowId = static_cast<int>(LastInsertRowId());
  return kRestored;
}

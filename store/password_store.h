// The record store: the only code that talks to the SQL engine. Records of
// (record name, user name, password) live in table password of one database
// file, encrypted page by page under a key derived from the login password.
//
// The engine's state is module-level, so at most one store exists at a time,
// and it is used by one thread at a time (store/connection_loan.h). Every
// operation is one or two statements in autocommit mode; each reports
// whether it worked, and a failed statement is also written to the standard
// error stream.
#pragma once

#include "framework/cstring.h"
#include "framework/cstring_array.h"
#include "store/store_outcomes.h"
#include "store/vault_backups.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

struct RescueSources;

// Field indexes: the record list's column indexes.
enum RecordField { kFieldName = 0, kFieldUserName = 1, kFieldPassword = 2 };

// Gets one record as the list shows it: its row id and its name, length
// bytes of UTF-8 (not terminated).
using RecordNameCallback = void (*)(void* context, int rowId, const char* name, int length);

class CPasswordStore {
 public:
  // Opens (or creates) the database file under the password's key and
  // creates the two tables where they are missing. A file that cannot be
  // opened at all ends the process: "Can't open database: %s" on standard
  // error, the message box "打开数据库出错", exit code -1.
  CPasswordStore(const CString& dbPath, const CString& password);
  // Closes the connection.
  virtual ~CPasswordStore();
  CPasswordStore(const CPasswordStore&) = delete;
  CPasswordStore& operator=(const CPasswordStore&) = delete;

  // Runs one statement whose ?1, ?2 ... are the given texts; with collect
  // set, its rows go into out, cell after cell. The texts are the caller's
  // own, not copies: a password bound here leaves no copy behind.
  BOOL RunStatement(const char* sql, std::initializer_list<std::reference_wrapper<const CString>> params,
                    CStringArray& out, BOOL collect);

  // Adds a record; returns its row id, or 0 when the insert failed.
  int InsertRecord(const CString& name, const CString& userName, const CString& password);
  // Every record, four texts each: row id in decimal, name, user name, password.
  BOOL ListRecords(CStringArray& out);
  // The same, telling why a read that stopped short failed; out holds the
  // records read before it stopped.
  ReadOutcome ReadAllRecords(CStringArray& out);
  // Every record as the list shows it: onRecord gets each one's row id and
  // name, on the calling thread as the engine reads them. The file is read
  // as ReadAllRecords reads it, with the same verdict; the user names and
  // passwords are not handed out.
  ReadOutcome ReadRecordNames(RecordNameCallback onRecord, void* context);
  // Sets one field (kFieldName, kFieldUserName or kFieldPassword) of a record.
  BOOL UpdateField(int rowId, int field, const CString& text);
  // Reads the user name or the password of a record; empty when none.
  BOOL ReadField(int rowId, int field, CString& out);
  BOOL DeleteRecord(int rowId);
  // The record's name, user name and password, in that order, into out;
  // out stays empty when no record has this row id (store/record_restore.cpp).
  BOOL ReadRecord(int rowId, CStringArray& out);
  // Puts a deleted record back: under rowId when no record holds it now,
  // else under a new row id, which restoredRowId gets. Refused, storing
  // nothing, when another record bears the name.
  RecordRestoreOutcome RestoreRecord(int rowId, const CString& name, const CString& userName, const CString& password,
                                     int& restoredRowId);
  // The marker row's text; empty when it cannot be read (a wrong key).
  BOOL ReadMarker(CString& out);
  // Whether this store's key opens the vault, asked right after the
  // constructor: when its statements found the file unreadable just now,
  // the marker is not read again (that would only wait as long once more).
  MarkerCheck CheckMarker();
  BOOL WriteMarker();
  // Re-encrypts the whole file under the new password. On failure the file
  // and the key stay as they were. On success, with backups given, every
  // backup of the file is re-encrypted under the new password too (or
  // removed), and backups tells how that went.
  BOOL ChangeKey(const CString& newPassword, RekeyTally* backups = nullptr);

  // Creates a new vault at dbPath under the password, with both tables and
  // the marker, all or nothing: when it returns FALSE (or the process dies
  // on the way) it has put nothing under the name dbPath, and a file that
  // bears the name already is never touched. Open it with the constructor
  // afterwards.
  static BOOL CreateVault(const CString& dbPath, const CString& password);

  // A damaged vault. KeepDamagedCopy copies the file at dbPath (and its
  // journal) to dbPath.damaged-YYYYMMDD-HHMMSS beside it, never overwriting;
  // the copy's path, or empty when no copy could be made. A copy made
  // earlier of the same bytes serves again, and earlier (if given) says so.
  static CString KeepDamagedCopy(const CString& dbPath, BOOL* earlier = nullptr);
  // Rescues every record that can still be read into a new vault under this
  // store's key, all or nothing, put in place of dbPath (the open vault);
  // the store goes on with it. How it ended (see RescueOutcome): unless
  // rescued or not reopened, the file is as it was. The records of the
  // newest backup that opens under the key whose names the rescued ones
  // lack are added; sources (if given) tells where the records came from.
  RescueOutcome RescueRecords(const CString& dbPath, int& rescued, RescueSources* sources = nullptr);
  // From now on the store refuses every write, until the program ends.
  void StopWriting();
  BOOL IsWritingStopped();

 private:
  // What the marker's read tells of this store's key.
  enum class KeyVerdict {
    kOwnSound,    // the marker reads back
    kOwnDamaged,  // the vault is this key's own, but damaged: page 1 decrypted and a later page did not read,
                  // or page 1 no longer decrypts and the marker is still found on its page under the key
    kAnother,     // the file is not this key's vault: a wrong password, or a file changed by someone else
    kUntested,    // the file could not be read just now
  };
  // The one place where a login and a read of the list decide whose vault
  // the file is.
  KeyVerdict JudgeKey();
  // How a read of every record that did or did not work ended.
  ReadOutcome JudgeRead(bool read);
  // Runs a query whose rows go into out, cell after cell.
  bool QueryInto(const char* sql, const std::vector<std::string>& params, CStringArray& out);
};

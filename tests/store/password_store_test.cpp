// The record store on its encrypted file: records in and out unchanged,
// the marker, password changes, and files that are not what they should be.
#include "store/password_store.h"

#include "framework/message_box.h"
#include "store/text_convert.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"
#include "zarvik_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Drives CPasswordStore through real encrypted files in a temporary folder, from a first start to
// files that no login can use. The fixture fixes one vault path, and a test opens a store on it,
// changes or reads records, then often opens another store on the same path to see what reached
// the file. Opening is enough to make the tables, while the marker is there only after
// WriteMarker, which createStore calls. Listings come back as one flat array of texts with four
// cells for a record: row id, name, user name, password.
CString Wide(const std::string& utf8) { return Utf8ToWide(utf8.data(), static_cast<int>(utf8.size())); }

class PasswordStoreTest : public ::testing::Test {
 protected:
  // The order of these members matters: file is made from dir, and path from file, as they are
  // initialised in the order declared.
  TempDir dir;
  std::string file = dir.file("mydb.dat");
  CString path = Wide(file);

  // A store as the first start leaves it: tables and marker.
  void createStore(const CString& password) {
    CPasswordStore store(path, password);
    ASSERT_TRUE(store.WriteMarker());
  }
};

// The result of ReadMarker is dropped on purpose of the callers' checks: a key that does not fit
// leaves the text empty, and they compare the text alone.
CString MarkerUnder(const CString& path, const CString& password) {
  CPasswordStore store(path, password);
  CString marker;
  store.ReadMarker(marker);
  return marker;
}

TEST_F(PasswordStoreTest, EmptyStoreListsNothingAndHoldsTheMarker) {
  createStore(L"pw");
  CPasswordStore store(path, L"pw");
  CStringArray rows;
  // A row left from before shows that ListRecords replaces the array's contents: if it only
  // appended, the size below would be 1.
  rows.Add(L"stale");
  EXPECT_TRUE(store.ListRecords(rows));
  EXPECT_EQ(0, rows.GetSize());
  CString marker;
  EXPECT_TRUE(store.ReadMarker(marker));
  EXPECT_EQ(CString(ZARVIK_MARKER), marker);
}

TEST_F(PasswordStoreTest, RecordsComeBackInInsertionOrderWithTheirRowIds) {
  CPasswordStore store(path, L"pw");
  const int first = store.InsertRecord(L"a", L"b", L"c");
  const int second = store.InsertRecord(L"d", L"e", L"f");
  const int third = store.InsertRecord(L"g", L"h", L"i");
  CStringArray rows;
  ASSERT_TRUE(store.ListRecords(rows));
  ASSERT_EQ(12, rows.GetSize());
  const int ids[] = {first, second, third};
  const wchar_t* texts[] = {L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h", L"i"};
  for (int r = 0; r < 3; ++r) {
    CString id;
    id.Format(L"%d", ids[r]);
    EXPECT_EQ(id, rows[4 * r]);
    // For r = 1 and c = 2 this compares texts[5], "f", with rows[7], the password cell of the
    // second record.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(CString(texts[3 * r + c]), rows[4 * r + 1 + c]);
  }
}

// The list's read: the row id and the name of each record, in store order;
// no user name or password leaves the engine.
TEST_F(PasswordStoreTest, RecordNamesComeWithTheirRowIdsAndNothingElse) {
  CPasswordStore store(path, L"pw");
  const int first = store.InsertRecord(L"名称", L"user", L"secret");
  const int second = store.InsertRecord(L"", L"", L"");
  std::vector<std::pair<int, std::string>> rows;
  // The lambda captures nothing, so the vector it fills has to come through context. The name is
  // built from its length, not from a terminating zero.
  const auto collect = [](void* context, int rowId, const char* name, int length) {
    auto* into = static_cast<std::vector<std::pair<int, std::string>>*>(context);
    into->emplace_back(rowId, std::string(name, static_cast<size_t>(length)));
  };
  EXPECT_EQ(kReadComplete, store.ReadRecordNames(collect, &rows));
  // The name arrives as UTF-8, three bytes for each of its two characters, though it went in as
  // wide text. A record with an empty name is still reported.
  const std::vector<std::pair<int, std::string>> expected{{first, "\xE5\x90\x8D\xE7\xA7\xB0"}, {second, ""}};
  EXPECT_EQ(expected, rows);
}

TEST_F(PasswordStoreTest, TextsAreStoredAndReadBackUnchanged) {
  CString longText;
  for (int i = 0; i < 100000; ++i) longText += static_cast<wchar_t>(L'a' + i % 26);
  // A last character outside ASCII, after 100000 letters, shows up both a cut at the end and a
  // length counted in characters: in UTF-8 the text takes 100003 bytes.
  longText += L"尾";
  struct Case {
    const char* name;
    CString text;
  };
  const Case cases[] = {
      {"Apostrophe", L"it's o'clock"},
      {"Percent", L"100% %s %d"},
      {"Chinese", L"工商银行 网银"},
      {"Empty", L""},
      {"SqlLike", L"x'); drop table password; --"},
      {"HundredThousandCharacters", longText},
  };
  // One store serves all the cases, so the records pile up and each case has to find its own.
  CPasswordStore store(path, L"pw");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int id = store.InsertRecord(c.text, c.text, c.text);
    ASSERT_GT(id, 0);
    CString user, password;
    EXPECT_TRUE(store.ReadField(id, kFieldUserName, user));
    EXPECT_TRUE(store.ReadField(id, kFieldPassword, password));
    EXPECT_EQ(c.text, user);
    EXPECT_EQ(c.text, password);
    ASSERT_TRUE(store.UpdateField(id, kFieldName, c.text + L"!"));
    CStringArray rows;
    store.ListRecords(rows);
    // The name is checked through the listing because ReadField refuses kFieldName. The newest
    // record is last: after the second case there are 8 cells, and 8 - 3 = 5 is its name.
    EXPECT_EQ(c.text + L"!", rows[rows.GetSize() - 3]);
  }
}

TEST_F(PasswordStoreTest, InsertReturnsTheNewRowEvenWhenTheNameRepeats) {
  CPasswordStore store(path, L"pw");
  const int older = store.InsertRecord(L"mail", L"old user", L"x");
  const int newer = store.InsertRecord(L"mail", L"new user", L"y");
  EXPECT_NE(older, newer);
  CString user;
  // The user name tells the two rows apart. An id looked up by name could have been the older
  // row's.
  store.ReadField(newer, kFieldUserName, user);
  EXPECT_EQ(CString(L"new user"), user);
}

TEST_F(PasswordStoreTest, NullCellsReadAsTheTextNull) {
  CPasswordStore store(path, L"pw");
  CStringArray unused;
  ASSERT_TRUE(store.RunStatement("insert into password values(NULL,NULL,NULL)", {}, unused, FALSE));
  CStringArray rows;
  store.ListRecords(rows);
  ASSERT_EQ(4, rows.GetSize());
  EXPECT_EQ(CString(L"NULL"), rows[1]);
  CString user;
  // The listing gives row ids as text, so the id is turned back into a number for ReadField.
  store.ReadField(_wtoi(rows[0]), kFieldUserName, user);
  EXPECT_EQ(CString(L"NULL"), user);
}

TEST_F(PasswordStoreTest, OperationsOnNothingChangeNothing) {
  CPasswordStore store(path, L"pw");
  const int id = store.InsertRecord(L"n", L"u", L"p");
  EXPECT_FALSE(store.UpdateField(id, 3, L"x"));
  EXPECT_FALSE(store.UpdateField(id, -1, L"x"));
  // Deleting a row that does not exist counts as success, since the statement runs and merely
  // matches nothing.
  EXPECT_TRUE(store.DeleteRecord(id + 100));
  CString out = L"stale";
  EXPECT_FALSE(store.ReadField(id, kFieldName, out));
  EXPECT_TRUE(out.IsEmpty());
  // A missing row reads as success with an empty text, unlike the refused field above. The result
  // alone therefore does not tell whether the record exists.
  EXPECT_TRUE(store.ReadField(id + 100, kFieldPassword, out));
  EXPECT_TRUE(out.IsEmpty());
  CStringArray rows;
  store.ListRecords(rows);
  ASSERT_EQ(4, rows.GetSize());
  EXPECT_EQ(CString(L"n"), rows[1]);
  EXPECT_TRUE(store.DeleteRecord(id));
  store.ListRecords(rows);
  EXPECT_EQ(0, rows.GetSize());
}

TEST_F(PasswordStoreTest, ReopeningKeepsTheRecordsAndOnlyTellsStandardError) {
  {
    CPasswordStore store(path, L"pw");
    store.InsertRecord(L"n", L"u", L"p");
  }
  // Capturing starts after the first store's block, so only what the second opening and its
  // listing print is examined.
  testing::internal::CaptureStderr();
  {
    CPasswordStore store(path, L"pw");
    CStringArray rows;
    store.ListRecords(rows);
    EXPECT_EQ(4, rows.GetSize());
  }
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, errors.find("SQL error: table key already exists"));
  EXPECT_NE(std::string::npos, errors.find("SQL error: table password already exists"));
}

TEST_F(PasswordStoreTest, ChangeKeyMovesEveryRecordToTheNewPassword) {
  createStore(L"old");
  {
    CPasswordStore store(path, L"old");
    store.InsertRecord(L"n", L"u", L"p");
    EXPECT_TRUE(store.ChangeKey(L"新的"));
    // Inserted through the store that changed the key, to show that it goes on writing under the
    // new one without being reopened.
    store.InsertRecord(L"n2", L"u2", L"p2");
  }
  EXPECT_TRUE(MarkerUnder(path, L"old").IsEmpty());
  EXPECT_EQ(CString(ZARVIK_MARKER), MarkerUnder(path, L"新的"));
  CPasswordStore store(path, L"新的");
  CStringArray rows;
  store.ListRecords(rows);
  ASSERT_EQ(8, rows.GetSize());
  EXPECT_EQ(CString(L"p2"), rows[7]);
}

TEST_F(PasswordStoreTest, ChangeKeyThatFailsReportsItAndKeepsTheOldPassword) {
  createStore(L"old");
  CPasswordStore store(path, L"old");
  // Another connection holding a write lock makes the re-key's transaction
  // impossible to begin.
  sqlite3* other = openWithKey(file, "old");
  // BEGIN IMMEDIATE takes the write lock at once, before anything is written, so the lock is
  // surely held when ChangeKey runs.
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
  EXPECT_FALSE(store.ChangeKey(L"new"));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  CString marker;
  // The store that failed to change its key must still read, and so must one opened afresh with
  // the old password.
  store.ReadMarker(marker);
  EXPECT_EQ(CString(ZARVIK_MARKER), marker);
  EXPECT_EQ(CString(ZARVIK_MARKER), MarkerUnder(path, L"old"));
}

// Files a login may meet. Opening never crashes or hangs, the marker reads
// as the empty text, and a file that holds data keeps every byte.
struct BadFileCase {
  const char* name;
  // Builds the file's bytes, using the scratch path where a real vault has to be made first.
  Bytes (*make)(const std::string& scratch);
  // False for the empty file, which the engine takes for a new database: opening it may write
  // tables, so its bytes are not compared.
  bool holdsData;
};

Bytes OtherKeyVault(const std::string& scratch) {
  createVault(scratch, "someone else", sampleRecords(20));
  return readFileBytes(scratch);
}
Bytes PlainVault(const std::string& scratch) {
  createVault(scratch, "", sampleRecords(20));
  return readFileBytes(scratch);
}
Bytes TruncatedVault(const std::string& scratch) {
  Bytes bytes = OtherKeyVault(scratch);
  // SQLite's page sizes are powers of two from 512 up, so a file of 1500 bytes ends in the middle
  // of a page.
  bytes.resize(1500);
  return bytes;
}
Bytes RandomBytes(const std::string&) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(7);
  Bytes bytes(4096);
  for (auto& b : bytes) b = static_cast<unsigned char>(random());
  return bytes;
}
Bytes EmptyFile(const std::string&) { return Bytes(); }

const BadFileCase kBadFiles[] = {
    {"EncryptedUnderAnotherKey", OtherKeyVault, true},
    {"PlainDatabase", PlainVault, true},
    {"Truncated", TruncatedVault, true},
    {"RandomBytes", RandomBytes, true},
    {"Empty", EmptyFile, false},
};

TEST_F(PasswordStoreTest, LoginOnABadFileReadsNoMarkerAndKeepsItsData) {
  for (const BadFileCase& c : kBadFiles) {
    SCOPED_TRACE(c.name);
    // Each case has a scratch file of its own, apart from the file under test, so making the bytes
    // leaves nothing beside the vault that is opened.
    const Bytes bytes = c.make(dir.file(std::string(c.name) + ".src"));
    writeFileBytes(file, bytes);
    EXPECT_TRUE(MarkerUnder(path, L"pw").IsEmpty());
    {
      CPasswordStore store(path, L"pw");
      CStringArray rows;
      store.ListRecords(rows);
      EXPECT_EQ(0, rows.GetSize());
    }
    if (c.holdsData) {
      // Compared only after two openings, a marker read and a listing, so a write by any of them
      // would show.
      EXPECT_EQ(bytes, readFileBytes(file));
    }
    removeFile(file);
  }
}

// Stands in for the message box: the text goes to standard error, where the exit test looks for
// it, and IDOK is returned without waiting for anyone.
int ReportMessageBox(const MessageBoxRequest& request) {
  std::fprintf(stderr, "message box: %s\n", WideToUtf8(request.text).c_str());
  return IDOK;
}

TEST_F(PasswordStoreTest, UnopenableFileEndsTheProcessWithAMessage) {
  // SQLite can create a missing file but not a missing folder, so this path cannot be opened.
  const CString unopenable = Wide(dir.file("no such folder")) + L"/mydb.dat";
  EXPECT_EXIT(
      {
        AfxSetMessageBoxHook(ReportMessageBox);
        CPasswordStore store(unopenable, L"pw");
      },
      ::testing::ExitedWithCode(-1), "Can't open database: .*\n.*message box: 打开数据库出错");
}

}  // namespace

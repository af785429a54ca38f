// A deleted record read whole and put back: under its old row id while no
// record holds it, else under a new one; never beside a record of the same
// name; never when the file takes no writes.
#include "store/password_store.h"

#include "store/text_convert.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Stored {
  int rowId;
  CString name;
  CString userName;
  CString password;
};

bool operator==(const Stored& a, const Stored& b) {
  return a.rowId == b.rowId && a.name == b.name && a.userName == b.userName && a.password == b.password;
}

void PrintTo(const Stored& s, std::ostream* out) {
  *out << s.rowId << " " << WideToUtf8(s.name) << " / " << WideToUtf8(s.userName) << " / " << WideToUtf8(s.password);
}

std::vector<Stored> Everything(CPasswordStore& store) {
  CStringArray rows;
  EXPECT_TRUE(store.ListRecords(rows));
  std::vector<Stored> records;
  for (INT_PTR i = 0; i + 3 < rows.GetSize(); i += 4) {
    records.push_back({_wtoi(rows[i]), rows[i + 1], rows[i + 2], rows[i + 3]});
  }
  return records;
}

class RecordRestoreTest : public ::testing::Test {
 protected:
  RecordRestoreTest() : store(Utf8ToWide(file.data(), static_cast<int>(file.size())), L"pw") {
    EXPECT_TRUE(store.WriteMarker());
    for (const wchar_t* name : {L"甲", L"乙", L"丙"}) {
      ids.push_back(store.InsertRecord(name, CString(L"user of ") + name, CString(L" pass of ") + name + L" "));
    }
  }

  TempDir dir;
  std::string file = dir.file("mydb.dat");
  CPasswordStore store;
  std::vector<int> ids;
};

TEST_F(RecordRestoreTest, ReadsARecordWholeAndNothingForAMissingOne) {
  CStringArray texts;
  ASSERT_TRUE(store.ReadRecord(ids[1], texts));
  ASSERT_EQ(3, texts.GetSize());
  EXPECT_EQ(CString(L"乙"), texts[0]);
  EXPECT_EQ(CString(L"user of 乙"), texts[1]);
  EXPECT_EQ(CString(L" pass of 乙 "), texts[2]);
  EXPECT_TRUE(store.ReadRecord(ids[2] + 10, texts));
  EXPECT_EQ(0, texts.GetSize());
}

struct RestoreCase {
  const char* name;
  int deleted;            // which of the three records is deleted
  bool idTakenMeanwhile;  // a record added after the delete took its row id
};

class RecordRestoreCases : public RecordRestoreTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RecordRestoreCases, PutsTheTextsBackUnderTheOldRowIdWhenFree) {
  const RestoreCase& c = GetParam();
  std::vector<Stored> before = Everything(store);
  const Stored deleted = before[static_cast<size_t>(c.deleted)];
  ASSERT_TRUE(store.DeleteRecord(deleted.rowId));
  std::vector<Stored> expected = Everything(store);
  if (c.idTakenMeanwhile) {
    const int added = store.InsertRecord(L"丁", L"u", L"p");
    ASSERT_EQ(deleted.rowId, added);  // the engine gives the highest id + 1 again
    expected.push_back({added, L"丁", L"u", L"p"});
  }
  int restored = 0;
  ASSERT_EQ(kRecordRestored,
            store.RestoreRecord(deleted.rowId, deleted.name, deleted.userName, deleted.password, restored));
  if (c.idTakenMeanwhile) {
    EXPECT_GT(restored, deleted.rowId);
    expected.push_back({restored, deleted.name, deleted.userName, deleted.password});
  } else {
    EXPECT_EQ(deleted.rowId, restored);
    expected = before;  // where it stood, among the others
  }
  EXPECT_EQ(expected, Everything(store));
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordRestoreCases,
                         ::testing::Values(RestoreCase{"TheFirst", 0, false}, RestoreCase{"TheMiddleOne", 1, false},
                                           RestoreCase{"TheLast", 2, false},
                                           RestoreCase{"TheLastWhoseIdWasGivenAgain", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordRestoreTest, ANameAnotherRecordBearsIsRefusedAndNothingIsStored) {
  ASSERT_TRUE(store.DeleteRecord(ids[1]));
  ASSERT_TRUE(store.UpdateField(ids[0], kFieldName, L"乙"));
  const std::vector<Stored> before = Everything(store);
  int restored = -5;
  EXPECT_EQ(kRecordNameTaken, store.RestoreRecord(ids[1], L"乙", L"user of 乙", L"pass", restored));
  EXPECT_EQ(0, restored);
  EXPECT_EQ(before, Everything(store));
  // Names differing only in case are different names, as the list's edits take them.
  ASSERT_TRUE(store.UpdateField(ids[0], kFieldName, L"Mail"));
  EXPECT_EQ(kRecordRestored, store.RestoreRecord(ids[1], L"mail", L"u", L"p", restored));
}

TEST_F(RecordRestoreTest, AFileThatTakesNoWritesStoresNothing) {
  ASSERT_TRUE(store.DeleteRecord(ids[1]));
  const std::vector<Stored> before = Everything(store);
  store.StopWriting();
  int restored = -5;
  EXPECT_EQ(kRecordRestoreFailed, store.RestoreRecord(ids[1], L"乙", L"u", L"p", restored));
  EXPECT_EQ(0, restored);
  EXPECT_EQ(before, Everything(store));
}

}  // namespace

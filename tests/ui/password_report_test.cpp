// 密码体检 from the main window: the report's rows and line over a vault of
// every kind of finding, never a password shown; the three ways to it; an
// open cell edit ended first; a double-click that selects the record in the
// main list and closes the report; a file another program holds.
#include "res/resource.h"
#include "support/vault_files.h"
#include "ui/ui_texts.h"
#include "ui/vault_window_run.h"
#include "ui/vault_window_view.h"

#include <commctrl.h>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

struct StoredRecord {
  const wchar_t* name;
  const wchar_t* userName;
  const wchar_t* password;
};

// One record of each kind of finding, and one with none.
const std::vector<StoredRecord> kFixture = {
    {L"邮箱", L"alice", L""},
    {L"银行", L"bob", L"password"},
    {L"论坛", L"carol", L"Tq9#vLm2xW!8zR4k"},
    {L"网盘", L"dave", L"Tq9#vLm2xW!8zR4k"},
    {L"工作邮箱", L"frank", L"frank-Xp7#Lq2!Vz9"},
    {L"干净", L"grace", L"vT8#qLm2!Zx9@wRk"},
};

// A report row: name, user name, finding.
using Row = std::vector<CString>;

std::vector<Row> ReportRows(HWND report) {
  HWND list = ::GetDlgItem(report, IDC_REPORT_LIST);
  std::vector<Row> rows;
  for (int row = 0; row < ListView_GetItemCount(list); ++row) {
    rows.push_back({CellText(list, row, 0), CellText(list, row, 1), CellText(list, row, 2)});
  }
  return rows;
}

CString Formatted(const wchar_t* format, int a, int b = 0) {
  CString text;
  text.Format(format, a, b);
  return text;
}

// A person's double-click on the report's row: the button's messages,
// through the dialog's own loop.
void PostDoubleClick(HWND report, int row) {
  HWND list = ::GetDlgItem(report, IDC_REPORT_LIST);
  RECT cell{};
  ListView_GetItemRect(list, row, &cell, LVIR_LABEL);
  const LPARAM at = MAKELPARAM(cell.left + 4, (cell.top + cell.bottom) / 2);
  ::PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageW(list, WM_LBUTTONUP, 0, at);
  ::PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  ::PostMessageW(list, WM_LBUTTONUP, 0, at);
}

class PasswordReportTest : public UiTest {
 protected:
  void Store(const std::vector<StoredRecord>& records) {
    CloseStore();
    g_pStore = new CPasswordStore(g_strDbPath, L"pw");
    ASSERT_TRUE(g_pStore->WriteMarker());
    for (const StoredRecord& r : records) ASSERT_GT(g_pStore->InsertRecord(r.name, r.userName, r.password), 0);
  }

  static void OpenReport(HWND main) { ::SendMessageW(main, WM_SYSCOMMAND, IDM_PASSWORD_REPORT, 0); }

  std::vector<CString> BoxTexts() const {
    std::vector<CString> texts;
    for (const MessageBoxRequest& box : DialogDriver::MessageBoxes()) texts.push_back(box.text);
    return texts;
  }
};

TEST_F(PasswordReportTest, ListsEachFindingByNameAndUserNameNeverAPassword) {
  Store(kFixture);
  CString caption, summary;
  std::vector<Row> rows;
  bool closed = false;
  driver
      .Then([&](HWND main) {
        OpenReport(main);
        closed = true;
        CloseDialog(main);
      })
      .Then([&](HWND report) {
        caption = WindowText(report);
        summary = GetText(report, IDC_REPORT_SUMMARY);
        rows = ReportRows(report);
        CloseDialog(report);
      });
  RunVaultWindow(driver);
  EXPECT_TRUE(closed);
  EXPECT_EQ(CString(L"密码体检"), caption);
  EXPECT_EQ(Formatted(kReportSummaryFormat, 6, 5), summary);
  EXPECT_EQ((std::vector<Row>{{L"邮箱", L"alice", L"空密码"},
                              {L"银行", L"bob", L"弱密码：常用密码"},
                              {L"论坛", L"carol", L"重复使用（2条记录）"},
                              {L"网盘", L"dave", L"重复使用（2条记录）"},
                              {L"工作邮箱", L"frank", L"与用户名或名称相同或包含它"}}),
            rows);
  for (const Row& row : rows) {
    for (const CString& cell : row) {
      for (const StoredRecord& r : kFixture) {
        if (*r.password) {
          EXPECT_EQ(-1, cell.Find(r.password)) << "a password shown: " << WideToUtf8(cell);
        }
      }
    }
  }
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PasswordReportTest, WithNothingFoundItSaysSo) {
  Store({{L"干净", L"grace", L"vT8#qLm2!Zx9@wRk"}, {L"也干净", L"henry", L"Kq2!xLm7Vz4Q#8pW"}});
  CString summary;
  int rows = -1;
  driver.Then([&](HWND main) {
    OpenReport(main);
    CloseDialog(main);
  });
  driver.Then([&](HWND report) {
    summary = GetText(report, IDC_REPORT_SUMMARY);
    rows = ListView_GetItemCount(::GetDlgItem(report, IDC_REPORT_LIST));
    CloseDialog(report);
  });
  RunVaultWindow(driver);
  EXPECT_EQ(Formatted(kReportNothingFoundFormat, 2), summary);
  EXPECT_EQ(0, rows);
}

// The system menu's entry, and the entry of both list menus: the record's
// (a right-click on a row) and the list's (on the empty space below).
struct EntryCase {
  const char* name;
  bool rightClick;
  bool onRow;          // the right-click is on a row, else well below the rows
  UINT menuFirstItem;  // the first entry of the menu shown
};

class PasswordReportEntryTest : public PasswordReportTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(PasswordReportEntryTest, OpensTheReport) {
  const EntryCase& c = GetParam();
  Store({kFixture[0], kFixture[1]});
  if (c.rightClick) driver.Choose({ID_PASSWORD_REPORT});
  CString caption;
  int rows = -1;
  HWND mainWindow = nullptr;
  driver
      .Then([&](HWND main) {
        mainWindow = main;
        if (!c.rightClick) return OpenReport(main);
        HWND list = ListOf(main);
        const RECT last = CellRect(list, 1, 0);
        const POINT point = c.onRow ? Centre(last) : POINT{last.left + 30, last.bottom + AtTestDpi(56)};
        PostClick(list, point, true);
      })
      .Then([&](HWND report) {
        caption = WindowText(report);
        rows = ListView_GetItemCount(::GetDlgItem(report, IDC_REPORT_LIST));
        CloseDialog(report);
      })
      .ThenOn(mainWindow, [](HWND main) { CloseDialog(main); });
  RunVaultWindow(driver);
  EXPECT_EQ(CString(L"密码体检"), caption);
  EXPECT_EQ(2, rows);
  ASSERT_EQ(c.rightClick ? 1u : 0u, DialogDriver::PopupMenus().size());
  if (c.rightClick) {
    EXPECT_EQ(c.menuFirstItem, DialogDriver::PopupMenus()[0].firstCommand);
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, PasswordReportEntryTest,
                         ::testing::Values(EntryCase{"SystemMenu", false, false, 0},
                                           EntryCase{"RecordMenu", true, true, ID_DELETE_RECORD},
                                           EntryCase{"ListMenu", true, false, ID_NEW_RECORD}),
                         [](const auto& info) { return std::string(info.param.name); });

// Many records, one of them far down with a weak password: its row in the
// report, double-clicked (or selected and Enter), closes the report and
// selects the record in the main list, scrolled into view, the focus there.
struct ChooseCase {
  const char* name;
  bool doubleClick;  // else the row is selected and Enter pressed
};

class PasswordReportChooseTest : public PasswordReportTest, public ::testing::WithParamInterface<ChooseCase> {};

TEST_P(PasswordReportChooseTest, SelectsTheRecordInTheListAndCloses) {
  const bool doubleClick = GetParam().doubleClick;
  constexpr int kRecords = 60;
  constexpr int kWeak = 47;
  CloseStore();
  g_pStore = new CPasswordStore(g_strDbPath, L"pw");
  ASSERT_TRUE(g_pStore->WriteMarker());
  for (int i = 0; i < kRecords; ++i) {
    CString name, password;
    name.Format(L"记录 %02d", i);
    password.Format(L"Qz7#%02dvLm2xW!8zR", i);
    ASSERT_GT(g_pStore->InsertRecord(name, L"user", i == kWeak ? CString(L"123456") : password), 0);
  }
  HWND report = nullptr;
  int selected = -1, top = -1, perPage = 0;
  bool reportGone = false, listFocused = false;
  CString selectedName;
  std::vector<Row> rows;
  driver
      .Then([&](HWND main) {
        HWND list = ListOf(main);
        ASSERT_EQ(0, ListView_GetTopIndex(list));
        OpenReport(main);
        // The report has ended by now.
        reportGone = !::IsWindow(report);
        selected = ListView_GetNextItem(list, -1, LVNI_SELECTED);
        selectedName = selected >= 0 ? CellText(list, selected, 0) : CString();
        top = ListView_GetTopIndex(list);
        perPage = ListView_GetCountPerPage(list);
        listFocused = ::GetFocus() == list;
        CloseDialog(main);
      })
      .Then([&](HWND dialog) {
        report = dialog;
        rows = ReportRows(dialog);
        if (doubleClick) {
          PostDoubleClick(dialog, 0);
        } else {
          HWND list = ::GetDlgItem(dialog, IDC_REPORT_LIST);
          ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
          ::SetFocus(list);
          ::PostMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
          ::PostMessageW(list, WM_KEYUP, VK_RETURN, 0);
        }
      })
      .ThenOnSame([](HWND dialog) {
        ADD_FAILURE() << "the report stayed open";
        CloseDialog(dialog);
      });
  RunVaultWindow(driver);
  ASSERT_EQ((std::vector<Row>{{L"记录 47", L"user", L"弱密码：常用密码"}}), rows);
  EXPECT_TRUE(reportGone);
  EXPECT_EQ(CString(L"记录 47"), selectedName);
  EXPECT_GE(selected, top);
  EXPECT_LT(selected, top + perPage);
  EXPECT_TRUE(listFocused);
}

INSTANTIATE_TEST_SUITE_P(Ways, PasswordReportChooseTest,
                         ::testing::Values(ChooseCase{"DoubleClick", true}, ChooseCase{"Enter", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Closing the report (Esc, the close box or 关闭) selects nothing.
TEST_F(PasswordReportTest, ClosingSelectsNothing) {
  Store(kFixture);
  int selected = 0;
  driver
      .Then([&](HWND main) {
        OpenReport(main);
        selected = ListView_GetNextItem(ListOf(main), -1, LVNI_SELECTED);
        CloseDialog(main);
      })
      .Then([](HWND report) { Click(report, IDCANCEL); });
  RunVaultWindow(driver);
  EXPECT_EQ(-1, selected);
}

// A password being typed into its cell when the report begins: the edit
// ends as Esc ends it (nothing stored, nothing asked), and the report
// judges what the store holds.
TEST_F(PasswordReportTest, EndsAnOpenCellEditWithoutStoringIt) {
  Store({{L"银行", L"bob", L"vT8#qLm2!Zx9@wRk"}});
  bool editorShown = false;
  HWND editorAfter = nullptr;
  std::vector<Row> rows;
  driver.Then([](HWND main) { PostClick(ListOf(main), Centre(CellRect(ListOf(main), 0, 2)), false); })
      .ThenOnSame([&](HWND main) {
        const HWND editor = VisibleEditor(main);
        editorShown = editor != nullptr;
        ::SetWindowTextW(editor, L"123456");
        OpenReport(main);
        editorAfter = VisibleEditor(main);
        CloseDialog(main);
      })
      .Then([&](HWND report) {
        rows = ReportRows(report);
        CloseDialog(report);
      });
  RunVaultWindow(driver);
  EXPECT_TRUE(editorShown);
  EXPECT_EQ(nullptr, editorAfter);
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(BoxTexts().empty());
  CString password;
  ASSERT_TRUE(g_pStore->ReadField(1, kFieldPassword, password));
  EXPECT_EQ(CString(L"vT8#qLm2!Zx9@wRk"), password);
}

// While another program holds the file the report says that it cannot be
// read now, and shows no report.
TEST_F(PasswordReportTest, AFileHeldElsewhereIsToldAndNoReportShown) {
  Store(kFixture);
  sqlite3* other = openWithKey(DbFile(), "pw");
  driver.Then([&](HWND main) {
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr));
    OpenReport(main);
    CloseDialog(main);
  });
  RunVaultWindow(driver);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ((std::vector<CString>{kReportUnreadableMessage}), BoxTexts());
}

}  // namespace

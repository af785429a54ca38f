// The main window, driven from inside its own modal loop: the record list as
// it is filled from the store, the clicks and right-clicks on it, deleting
// (also across a reload), the new-record row, the keyword ordering, the
// dialogs it opens, the keys that end it, a vault file with a damaged page,
// a question raised while another program is active, and a file that another
// program holds or changes while the window is open.
#include "ui/vault_dlg.h"
#include "app/vault_app.h"
#include "codec/codec.h"
#include "res/resource.h"
#include "support/fault_vfs.h"
#include "support/vault_pages.h"
#include "ui/login_dlg.h"
#include "ui/read_failure.h"
#include "ui/record_texts.h"
#include "ui/ui_fixture.h"
#include "ui/ui_texts.h"
#include "ui/vault_window_run.h"
#include "ui/vault_window_view.h"

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <set>

namespace {

// ---- the list as the test sees it -------------------------------------------

struct TextLess {
  bool operator()(const CString& a, const CString& b) const { return wcscmp(a, b) < 0; }
};
using NameSet = std::set<CString, TextLess>;

constexpr int kNoRowData = -99;

struct Row {
  CString cells[3];
  int index;  // ROWDATA; kNoRowData when the row has none
  int rowId;
};

const ROWDATA* RowDataOf(HWND list, int row) {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  ::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return reinterpret_cast<const ROWDATA*>(item.lParam);
}

std::vector<Row> Rows(HWND list) {
  std::vector<Row> rows;
  for (int r = 0; r < ListView_GetItemCount(list); ++r) {
    const ROWDATA* data = RowDataOf(list, r);
    rows.push_back({{CellText(list, r, 0), CellText(list, r, 1), CellText(list, r, 2)},
                    data ? data->nIndex : kNoRowData,
                    data ? data->nRowId : kNoRowData});
  }
  return rows;
}

bool IsNewRecordRow(const Row& row) {
  return row.rowId == kNewRecordRowId && row.cells[0] == kPlaceholders[0] && row.cells[1] == kPlaceholders[1] &&
         row.cells[2] == kPlaceholders[2];
}

int NewRecordRows(HWND list) {
  const std::vector<Row> rows = Rows(list);
  return static_cast<int>(std::count_if(rows.begin(), rows.end(), IsNewRecordRow));
}

bool LastRowFullyVisible(HWND list) {
  const int last = ListView_GetItemCount(list) - 1;
  RECT row{};
  RECT client{};
  ListView_GetItemRect(list, last, &row, LVIR_BOUNDS);
  ::GetClientRect(list, &client);
  return row.top >= 0 && row.bottom <= client.bottom;
}

void Select(HWND list, int row) { ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, 0xF); }

// ---- where to click -----------------------------------------------------------

int HeaderBottom(HWND list) {
  RECT header{};
  ::GetWindowRect(ListView_GetHeader(list), &header);
  ::MapWindowPoints(nullptr, list, reinterpret_cast<POINT*>(&header), 2);
  return header.bottom;
}

enum class At {
  kCell,            // the middle of cell (row, column)
  kStripBelow,      // column `column` of the strip where a row appended now would stand
  kFarBelow,        // well below the last row and that strip
  kRightOfColumns,  // on row `row`, to the right of the last column
};

POINT PointAt(HWND list, At at, int row, int column) {
  const int count = ListView_GetItemCount(list);
  const int lastBottom = count ? CellRect(list, count - 1, 0).bottom : HeaderBottom(list);
  const int columnsRight = CellRect(list, 0, 2).right;
  switch (at) {
    case At::kCell: {
      return Centre(CellRect(list, row, column));
    }
    case At::kStripBelow: {
      const int left = ListView_GetColumnWidth(list, 0) * column;
      return {left + 30, lastBottom + 16};
    }
    case At::kFarBelow: return {30, lastBottom + 32 + 24};
    case At::kRightOfColumns: {
      const RECT cell = CellRect(list, row, 2);
      return {columnsRight + 20, (cell.top + cell.bottom) / 2};
    }
  }
  return {};
}

// ---- the fixture --------------------------------------------------------------

class VaultWindowTest : public UiTest {
 protected:
  // A store holding these records, open as after a login. Each record's user
  // name and password are made from its name.
  void StoreRecords(const std::vector<CString>& names) {
    CloseStore();
    g_pStore = new CPasswordStore(g_strDbPath, L"pw");
    ASSERT_TRUE(g_pStore->WriteMarker());
    ids.clear();
    for (const CString& name : names) {
      ids.push_back(g_pStore->InsertRecord(name, UserOf(name), PasswordOf(name)));
      ASSERT_GT(ids.back(), 0);
    }
    stored = names;
  }
  void StoreNumbered(int count) {
    std::vector<CString> names;
    for (int i = 0; i < count; ++i) {
      CString name;
      name.Format(L"记录 %02d", i);
      names.push_back(name);
    }
    StoreRecords(names);
  }
  static CString UserOf(const CString& name) { return L"user of " + name; }
  static CString PasswordOf(const CString& name) { return L"password of " + name; }

  INT_PTR RunWindow() {
    const INT_PTR result = RunVaultWindow(driver);
    // All but the closing step, unless that one ran.
    unrunSteps = driver.Pending() > 0 ? driver.Pending() - 1 : 0;
    return result;
  }

  std::vector<CString> stored;
  std::vector<int> ids;
  std::size_t unrunSteps = 0;
};

// ---- the window as it opens ------------------------------------------------

TEST_F(VaultWindowTest, OpensWithItsControlsInTabOrderAndTheSearchFieldFocused) {
  ASSERT_EQ(&theApp, AfxGetApp());  // the program's application object, whose module holds the icon
  StoreRecords({L"one"});
  driver.Then([&](HWND dlg) {
    EXPECT_EQ(CString(L"竹影保险箱"), WindowText(dlg));
    const LONG_PTR style = ::GetWindowLongPtrW(dlg, GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    // It can be made larger (vault_resize_test.cpp).
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_TRUE(::GetWindowLongPtrW(dlg, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_NE(0, ::SendMessageW(dlg, WM_GETICON, ICON_BIG, 0));
    EXPECT_NE(0, ::SendMessageW(dlg, WM_GETICON, ICON_SMALL, 0));
    EXPECT_EQ(::SendMessageW(dlg, WM_GETICON, ICON_BIG, 0), ::SendMessageW(dlg, WM_QUERYDRAGICON, 0, 0));
    EXPECT_EQ(::GetDlgItem(dlg, IDC_SEARCH), ::GetFocus());
    EXPECT_EQ(nullptr, ::GetDlgItem(dlg, IDOK));
    EXPECT_EQ(nullptr, ::GetDlgItem(dlg, IDCANCEL));

    // Template order, then the three editors and the copy line, hidden, made
    // at start; the line is no tab stop.
    std::vector<int> order;
    for (HWND child = ::GetWindow(dlg, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      order.push_back(::GetDlgCtrlID(child));
    }
    EXPECT_EQ((std::vector<int>{IDC_SEARCH, -1, IDC_RECORD_LIST, IDC_ADD_RECORD, IDC_CHANGE_LOGIN_PASSWORD, IDC_ABOUT,
                                -1, -1, -1, IDC_COPY_NOTICE}),
              order);
    const LONG lineStyle = ::GetWindowLongW(::GetDlgItem(dlg, IDC_COPY_NOTICE), GWL_STYLE);
    EXPECT_FALSE(lineStyle & (WS_TABSTOP | WS_VISIBLE));
    EXPECT_EQ(nullptr, VisibleEditor(dlg));

    // The system menu's own entries end with a separator and the about
    // entry; the program's further entries follow it.
    HMENU system = ::GetSystemMenu(dlg, FALSE);
    const int items = ::GetMenuItemCount(system);
    int about = -1;
    for (int i = 0; i < items; ++i) {
      if (::GetMenuItemID(system, i) == static_cast<UINT>(IDM_ABOUTBOX)) about = i;
    }
    ASSERT_GE(about, 1);
    for (int i = 0; i < about - 1; ++i) {
      const UINT id = ::GetMenuItemID(system, i);
      // The window's own entries, separators, and import and export.
      if (id != 0 && id != IDM_IMPORT_RECORDS && id != IDM_EXPORT_RECORDS) {
        EXPECT_GE(id, 0xF000u) << i;
      }
    }
    wchar_t text[64] = {};
    ::GetMenuStringW(system, about, text, 64, MF_BYPOSITION);
    EXPECT_EQ(CString(L"关于 zarvik(&A)..."), CString(text));
    MENUITEMINFOW separator{};
    separator.cbSize = sizeof separator;
    separator.fMask = MIIM_FTYPE;
    ::GetMenuItemInfoW(system, about - 1, TRUE, &separator);
    EXPECT_TRUE(separator.fType & MFT_SEPARATOR);

    HWND list = ListOf(dlg);
    EXPECT_EQ(static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES), ListView_GetExtendedListViewStyle(list));
    const wchar_t* headers[] = {L"名称", L"用户名", L"密码"};
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(120, ListView_GetColumnWidth(list, c));
      wchar_t header[32] = {};
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_FMT;
      column.pszText = header;
      column.cchTextMax = 32;
      ListView_GetColumn(list, c, &column);
      EXPECT_EQ(CString(headers[c]), CString(header));
      EXPECT_EQ(LVCFMT_LEFT, column.fmt & LVCFMT_JUSTIFYMASK);
    }
    // One-pixel images make the rows 32 pixels high (and the grid lines may add their own).
    HIMAGELIST images = ListView_GetImageList(list, LVSIL_SMALL);
    int cx = 0;
    int cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(images, &cx, &cy));
    EXPECT_EQ(1, cx);
    EXPECT_EQ(32, cy);
    EXPECT_LE(32, CellRect(list, 0, 0).bottom - CellRect(list, 0, 0).top);
    EXPECT_GE(33, CellRect(list, 0, 0).bottom - CellRect(list, 0, 0).top);
    CloseDialog(dlg);
  });
  EXPECT_EQ(IDCANCEL, RunWindow());
}

TEST_F(VaultWindowTest, ListsEveryRecordInStoreOrderWithMaskedFields) {
  StoreRecords({L"网上银行", L"mail", L"", L"名字 with spaces ", L"ｆｕｌｌ　ｗｉｄｔｈ"});
  // Deleting one leaves a gap in the row ids; an empty user name and password
  // are masked all the same.
  g_pStore->DeleteRecord(ids[1]);
  g_pStore->UpdateField(ids[2], kFieldUserName, L"");
  g_pStore->UpdateField(ids[2], kFieldPassword, L"");
  const int extra = g_pStore->InsertRecord(L"最后", L"u", L"p");
  driver.Then([&](HWND dlg) {
    HWND list = ListOf(dlg);
    const std::vector<Row> rows = Rows(list);
    const std::vector<CString> names = {stored[0], stored[2], stored[3], stored[4], L"最后"};
    const std::vector<int> rowIds = {ids[0], ids[2], ids[3], ids[4], extra};
    ASSERT_EQ(names.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(names[i], rows[i].cells[0]);
      EXPECT_EQ(CString(L"*******"), rows[i].cells[1]);
      EXPECT_EQ(CString(L"*******"), rows[i].cells[2]);
      EXPECT_EQ(static_cast<int>(i), rows[i].index);
      EXPECT_EQ(rowIds[i], rows[i].rowId);
    }
    EXPECT_EQ(-1, ListView_GetNextItem(list, -1, LVNI_SELECTED));
    EXPECT_TRUE(::IsWindowVisible(list));  // drawn again once filled
    CloseDialog(dlg);
  });
  RunWindow();
  EXPECT_TRUE(DialogDriver::MessageBoxes().empty());
}

TEST_F(VaultWindowTest, EmptyStoreGivesAnEmptyList) {
  StoreRecords({});
  int rows = -1;
  driver.Then([&](HWND dlg) {
    rows = ListView_GetItemCount(ListOf(dlg));
    CloseDialog(dlg);
  });
  RunWindow();
  EXPECT_EQ(0, rows);
  EXPECT_TRUE(DialogDriver::MessageBoxes().empty());
}

// ---- clicks -------------------------------------------------------------------

struct ClickCase {
  const char* name;
  int records;
  bool newRowFirst;  // button 1005 pressed before the click
  At at;
  int row, column;
  int rowsAfter;
  // The cell the editor opens on; -1: none opens. A click on empty space
  // opens the new-record row's name, unless it falls on a cell of that row.
  int editRow, editColumn;
};

void PrintTo(const ClickCase& c, std::ostream* out) { *out << c.name; }

class ClickTest : public VaultWindowTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickTest, OpensACellOrMakesSureTheNewRecordRowExists) {
  const ClickCase& c = GetParam();
  StoreNumbered(c.records);
  driver
      .Then([&](HWND dlg) {
        if (c.newRowFirst) Click(dlg, IDC_ADD_RECORD);
        HWND list = ListOf(dlg);
        const POINT point = PointAt(list, c.at, c.row, c.column);
        RECT client{};
        ::GetClientRect(list, &client);
        ASSERT_TRUE(::PtInRect(&client, point)) << point.x << "," << point.y;
        PostClick(list, point, false);
      })
      .ThenOnSame([&](HWND dlg) {
        HWND list = ListOf(dlg);
        const std::vector<Row> rows = Rows(list);
        ASSERT_EQ(static_cast<std::size_t>(c.rowsAfter), rows.size());
        const bool newRow = c.rowsAfter > c.records;
        EXPECT_EQ(newRow ? 1 : 0, NewRecordRows(list));
        if (newRow) {
          EXPECT_TRUE(IsNewRecordRow(rows.back()));
          EXPECT_EQ(c.rowsAfter - 1, rows.back().index);
          EXPECT_TRUE(LastRowFullyVisible(list));
        }
        for (int r = 0; r < c.records; ++r) EXPECT_EQ(ids[r], rows[r].rowId);

        HWND editor = VisibleEditor(dlg);
        if (c.editRow < 0) {
          EXPECT_EQ(nullptr, editor);
        } else {
          ASSERT_NE(nullptr, editor);
          EXPECT_EQ(editor, ::GetFocus());
          const RECT edit = EditorRectInList(editor, list);
          const RECT cell = CellRect(list, c.editRow, c.editColumn);
          EXPECT_EQ(cell.top, edit.top);
          EXPECT_EQ(cell.bottom, edit.bottom);
          EXPECT_LE(cell.left, edit.left);
          EXPECT_LE(edit.left, cell.left + 2);
          EXPECT_GT(edit.right, edit.left + 100);
          // A stored user name or password shows its value, not the mask.
          const Row& row = rows[c.editRow];
          CString expected = row.cells[c.editColumn];
          if (row.rowId != kNewRecordRowId && c.editColumn == 1) expected = UserOf(row.cells[0]);
          if (row.rowId != kNewRecordRowId && c.editColumn == 2) expected = PasswordOf(row.cells[0]);
          EXPECT_EQ(expected, WindowText(editor));
          ::SendMessageW(editor, WM_KEYDOWN, VK_ESCAPE, 0);
        }
        CloseDialog(dlg);
      });
  RunWindow();
  EXPECT_EQ(0u, unrunSteps);
  EXPECT_TRUE(DialogDriver::MessageBoxes().empty());
  EXPECT_EQ(stored, StoredNames());  // a click stores nothing
}

INSTANTIATE_TEST_SUITE_P(
    Points, ClickTest,
    ::testing::Values(ClickCase{"EmptyListFarBelow", 0, false, At::kFarBelow, 0, 0, 1, 0, 0},
                      ClickCase{"EmptyListWhereTheNewRowComes", 0, false, At::kStripBelow, 0, 1, 1, 0, 1},
                      ClickCase{"NameCell", 3, false, At::kCell, 1, 0, 3, 1, 0},
                      ClickCase{"UserNameCell", 3, false, At::kCell, 0, 1, 3, 0, 1},
                      ClickCase{"PasswordCell", 3, false, At::kCell, 2, 2, 3, 2, 2},
                      ClickCase{"StripBelowTheLastRecord", 3, false, At::kStripBelow, 0, 2, 4, 3, 2},
                      ClickCase{"FarBelowTheLastRecord", 3, false, At::kFarBelow, 0, 0, 4, 3, 0},
                      ClickCase{"RightOfTheLastColumn", 3, false, At::kRightOfColumns, 1, 0, 4, 3, 0},
                      ClickCase{"RightOfTheLastColumnOfAScrollingList", 20, false, At::kRightOfColumns, 0, 0, 21, 20,
                                0},
                      ClickCase{"FarBelowWhileTheNewRowExists", 3, true, At::kFarBelow, 0, 0, 4, 3, 0},
                      ClickCase{"RightOfTheNewRow", 3, true, At::kRightOfColumns, 3, 0, 4, 3, 0},
                      ClickCase{"NewRowCell", 3, true, At::kCell, 3, 1, 4, 3, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- right-clicks -------------------------------------------------------------

struct RightClickCase {
  const char* name;
  int records;
  bool newRowFirst;
  At at;
  int row, column;
  UINT menuCommand;  // the command of the pop-up offered; 0: none
};

void PrintTo(const RightClickCase& c, std::ostream* out) { *out << c.name; }

class RightClickTest : public VaultWindowTest, public ::testing::WithParamInterface<RightClickCase> {};

TEST_P(RightClickTest, OffersTheMenuThatFits) {
  const RightClickCase& c = GetParam();
  StoreNumbered(c.records);
  POINT screen{};
  HWND window = nullptr;
  driver
      .Then([&](HWND dlg) {
        window = dlg;
        if (c.newRowFirst) Click(dlg, IDC_ADD_RECORD);
        HWND list = ListOf(dlg);
        const POINT point = PointAt(list, c.at, c.row, c.column);
        screen = point;
        ::ClientToScreen(list, &screen);
        PostClick(list, point, true);
      })
      .ThenOnSame([&](HWND dlg) {
        // A dismissed menu changes nothing.
        EXPECT_EQ(c.records + (c.newRowFirst ? 1 : 0), ListView_GetItemCount(ListOf(dlg)));
        CloseDialog(dlg);
      });
  RunWindow();
  EXPECT_EQ(0u, unrunSteps);
  const auto& menus = DialogDriver::PopupMenus();
  if (c.menuCommand == 0) {
    EXPECT_TRUE(menus.empty());
  } else {
    ASSERT_EQ(1u, menus.size());
    EXPECT_EQ(c.menuCommand, menus[0].firstCommand);
    EXPECT_EQ(screen.x, menus[0].x);
    EXPECT_EQ(screen.y, menus[0].y);
    EXPECT_EQ(static_cast<UINT>(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON), menus[0].flags);
    EXPECT_EQ(window, menus[0].owner);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Points, RightClickTest,
    ::testing::Values(RightClickCase{"StoredRecord", 3, false, At::kCell, 1, 1, ID_DELETE_RECORD},
                      RightClickCase{"NewRecordRow", 3, true, At::kCell, 3, 0, 0},
                      RightClickCase{"EmptySpace", 3, false, At::kFarBelow, 0, 0, ID_NEW_RECORD},
                      RightClickCase{"RightOfTheLastColumn", 3, false, At::kRightOfColumns, 0, 0, ID_NEW_RECORD},
                      RightClickCase{"EmptySpaceWhileTheNewRowExists", 3, true, At::kFarBelow, 0, 0, 0},
                      RightClickCase{"EmptyList", 0, false, At::kFarBelow, 0, 0, ID_NEW_RECORD}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VaultWindowTest, ContextMenuCommandsActOnTheRowRightClicked) {
  StoreRecords({L"甲", L"乙", L"丙"});
  driver.Choose({ID_DELETE_RECORD, ID_NEW_RECORD}).Answer({IDYES});
  driver
      .Then([&](HWND dlg) {
        HWND list = ListOf(dlg);
        Select(list, 0);  // the right-click moves the selection to its row
        PostClick(list, PointAt(list, At::kCell, 1, 2), true);
      })
      .ThenOnSame([&](HWND dlg) {
        HWND list = ListOf(dlg);
        EXPECT_EQ((std::vector<CString>{L"甲", L"丙"}), Names(list));
        PostClick(list, PointAt(list, At::kFarBelow, 0, 0), true);
      })
      .ThenOnSame([&](HWND dlg) {
        HWND list = ListOf(dlg);
        ASSERT_EQ(3, ListView_GetItemCount(list));
        EXPECT_TRUE(IsNewRecordRow(Rows(list)[2]));
        HWND editor = VisibleEditor(dlg);  // open on the new row's name, for the keyboard
        ASSERT_NE(nullptr, editor);
        EXPECT_EQ(CellRect(list, 2, 0).top, EditorRectInList(editor, list).top);
        CloseDialog(dlg);
      });
  RunWindow();
  EXPECT_EQ(0u, unrunSteps);
  ASSERT_EQ(1u, DialogDriver::MessageBoxes().size());
  EXPECT_EQ(CString(L"确认删除\"乙\"么?"), DialogDriver::MessageBoxes()[0].text);
  EXPECT_EQ((std::vector<CString>{L"甲", L"丙"}), StoredNames());
}

// ---- deleting -------------------------------------------------------------------

struct DeleteCase {
  const char* name;
  int selected;  // the row selected; -1: none; 3: the new-record row
  int answer;
  bool storeRefuses;
  std::vector<CString> boxes;  // the message boxes' texts
  std::vector<CString> rowsAfter;
  bool newRowAfter;
};

void PrintTo(const DeleteCase& c, std::ostream* out) { *out << c.name; }

class DeleteTest : public VaultWindowTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, AsksThenDeletesAndReloads) {
  const DeleteCase& c = GetParam();
  StoreRecords({L"甲", L"乙", L"丙"});
  // Another connection holding the write lock makes the delete fail; reading stays possible.
  sqlite3* other = c.storeRefuses ? openWithKey(DbFile(), "pw") : nullptr;
  if (other) {
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
  }
  driver.Answer({c.answer});
  driver
      .Then([&](HWND dlg) {
        Click(dlg, IDC_ADD_RECORD);
        if (c.selected >= 0) Select(ListOf(dlg), c.selected);
        ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(ID_DELETE_RECORD, 0), 0);
      })
      .ThenOnSame([&](HWND dlg) {
        HWND list = ListOf(dlg);
        std::vector<CString> names = Names(list);
        EXPECT_EQ(c.newRowAfter ? 1 : 0, NewRecordRows(list));
        if (c.newRowAfter) names.pop_back();
        EXPECT_EQ(c.rowsAfter, names);
        CloseDialog(dlg);
      });
  RunWindow();
  if (other) {
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
  }
  EXPECT_EQ(0u, unrunSteps);
  std::vector<CString> texts;
  for (const MessageBoxRequest& box : DialogDriver::MessageBoxes()) {
    texts.push_back(box.text);
    EXPECT_EQ(AfxGetAppTitle(), box.caption);
  }
  EXPECT_EQ(c.boxes, texts);
  if (!texts.empty()) {
    EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION), DialogDriver::MessageBoxes()[0].type);
  }
  EXPECT_EQ(c.rowsAfter, StoredNames());
}

CString Refusal(const wchar_t* name) {
  CString text;
  text.Format(kDeleteFailedMessage, name);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DeleteTest,
    ::testing::Values(DeleteCase{"No", 1, IDNO, false, {L"确认删除\"乙\"么?"}, {L"甲", L"乙", L"丙"}, true},
                      DeleteCase{"Yes", 1, IDYES, false, {L"确认删除\"乙\"么?"}, {L"甲", L"丙"}, false},
                      DeleteCase{"YesButTheStoreRefuses",
                                 1,
                                 IDYES,
                                 true,
                                 {L"确认删除\"乙\"么?", Refusal(L"乙")},
                                 {L"甲", L"乙", L"丙"},
                                 false},
                      DeleteCase{"NothingSelected", -1, IDYES, false, {}, {L"甲", L"乙", L"丙"}, true},
                      DeleteCase{"NewRecordRowSelected", 3, IDYES, false, {}, {L"甲", L"乙", L"丙"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// What happens while the next question waits, before it is answered: the
// test's own hook in place of the driver's.
std::function<int(const MessageBoxRequest&)> g_whileAsked;
int AnswerAfterMeanwhile(const MessageBoxRequest& request) { return g_whileAsked(request); }

struct ReloadedCase {
  const char* name;
  int removedMeanwhile;  // the record deleted elsewhere and reloaded while the question waits
  std::vector<CString> storedAfter;
};

void PrintTo(const ReloadedCase& c, std::ostream* out) { *out << c.name; }

class DeleteAcrossAReloadTest : public VaultWindowTest, public ::testing::WithParamInterface<ReloadedCase> {};

TEST_P(DeleteAcrossAReloadTest, DeletesTheRecordAskedAboutOrNothing) {
  const ReloadedCase& c = GetParam();
  StoreRecords({L"甲", L"乙", L"丙"});
  std::vector<CString> questions;
  driver
      .Then([&](HWND dlg) {
        g_whileAsked = [&](const MessageBoxRequest& request) {
          questions.push_back(request.text);
          g_pStore->DeleteRecord(ids[c.removedMeanwhile]);
          ::SendMessageW(dlg, WM_RELOAD_LIST, 0, 0);
          return IDYES;
        };
        AfxSetMessageBoxHook(AnswerAfterMeanwhile);
        Select(ListOf(dlg), 1);
        ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(ID_DELETE_RECORD, 0), 0);
      })
      .ThenOnSame([&](HWND dlg) {
        EXPECT_EQ(c.storedAfter, Names(ListOf(dlg)));
        CloseDialog(dlg);
      });
  RunWindow();
  EXPECT_EQ(0u, unrunSteps);
  EXPECT_EQ(std::vector<CString>{L"确认删除\"乙\"么?"}, questions);
  EXPECT_EQ(c.storedAfter, StoredNames());
}

INSTANTIATE_TEST_SUITE_P(Meanwhile, DeleteAcrossAReloadTest,
                         ::testing::Values(ReloadedCase{"AnEarlierRecordWent", 0, {L"丙"}},
                                           ReloadedCase{"TheRecordItselfWent", 1, {L"甲", L"丙"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A name stored from elsewhere, longer than a box can show: the question
// quotes its first 60 characters, never half of one outside the BMP.
TEST_F(VaultWindowTest, DeleteQuestionQuotesTheStartOfALongName) {
  const CString start(std::wstring(59, L'名').c_str());
  const CString name = start + L"\U00020000" + CString(std::wstring(2000, L'x').c_str());
  StoreRecords({L"甲", name});
  driver.Answer({IDYES});
  driver
      .Then([&](HWND dlg) {
        Select(ListOf(dlg), 1);
        ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(ID_DELETE_RECORD, 0), 0);
      })
      .ThenOnSame([&](HWND dlg) { CloseDialog(dlg); });
  RunWindow();
  ASSERT_EQ(1u, DialogDriver::MessageBoxes().size());
  EXPECT_EQ(L"确认删除\"" + start + L"…\"么?", DialogDriver::MessageBoxes()[0].text);
  EXPECT_EQ(std::vector<CString>{L"甲"}, StoredNames());
}

// ---- the new-record row ----------------------------------------------------------

TEST_F(VaultWindowTest, SecondPressOfAddOnlyScrollsToTheRowTheFirstAdded) {
  StoreNumbered(20);
  driver.Then([&](HWND dlg) {
    HWND list = ListOf(dlg);
    Click(dlg, IDC_ADD_RECORD);
    ASSERT_EQ(21, ListView_GetItemCount(list));
    EXPECT_TRUE(IsNewRecordRow(Rows(list)[20]));
    EXPECT_TRUE(LastRowFullyVisible(list));

    ListView_EnsureVisible(list, 0, FALSE);
    ASSERT_EQ(0, ListView_GetTopIndex(list));
    Click(dlg, IDC_ADD_RECORD);
    EXPECT_EQ(21, ListView_GetItemCount(list));
    EXPECT_EQ(1, NewRecordRows(list));
    EXPECT_TRUE(LastRowFullyVisible(list));
  });
  driver.ThenOnSame([&](HWND dlg) {
    // The editor is open on the new row's name, for the keyboard.
    HWND list = ListOf(dlg);
    HWND editor = VisibleEditor(dlg);
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(CellRect(list, 20, 0).top, EditorRectInList(editor, list).top);
    CloseDialog(dlg);
  });
  RunWindow();
  EXPECT_EQ(stored, StoredNames());
}

// ---- the keyword -------------------------------------------------------------------

const std::vector<CString> kKeywordNames = {L"Bank", L"mail 163", L"网银",          L"GMail",
                                            L"邮箱", L"MAILBOX",  L"ｍａｉｌ 全角", L"银行卡"};

struct KeywordCase {
  const char* name;
  CString typed;
  CString keyword;  // g_strKeyword afterwards
  NameSet matches;  // the names that come first
  bool storeOrder;  // no keyword: ascending row id
};

void PrintTo(const KeywordCase& c, std::ostream* out) { *out << c.name; }

class KeywordTest : public VaultWindowTest, public ::testing::WithParamInterface<KeywordCase> {};

TEST_P(KeywordTest, MatchingNamesComeFirstAndTheNewRecordRowStaysLast) {
  const KeywordCase& c = GetParam();
  StoreRecords(kKeywordNames);
  driver.Then([&](HWND dlg) {
    HWND list = ListOf(dlg);
    Click(dlg, IDC_ADD_RECORD);
    // An ordering by another keyword first, so that the rows stand out of store order.
    SetText(dlg, IDC_SEARCH, L"银");
    ASSERT_EQ(CString(L"网银"), Names(list)[0]);
    ListView_EnsureVisible(list, ListView_GetItemCount(list) - 1, FALSE);

    SetText(dlg, IDC_SEARCH, c.typed);
    EXPECT_EQ(c.keyword, g_strKeyword);
    EXPECT_EQ(0, ListView_GetTopIndex(list));
    const std::vector<Row> rows = Rows(list);
    ASSERT_EQ(kKeywordNames.size() + 1, rows.size());
    EXPECT_TRUE(IsNewRecordRow(rows.back()));
    // The matches, then the rest, each group in store order (ascending row
    // id), whatever order the keyword before left.
    std::vector<CString> expected;
    for (bool matching : {true, false}) {
      for (const CString& name : kKeywordNames) {
        if ((c.matches.count(name) == 1) == matching) expected.push_back(name);
      }
    }
    if (c.storeOrder) {
      EXPECT_EQ(kKeywordNames, expected);
    }
    expected.push_back(kPlaceholders[0]);
    EXPECT_EQ(expected, Names(list));
    // The rows keep their data.
    for (const Row& row : rows) {
      if (row.rowId == kNewRecordRowId) continue;
      const auto at = std::find(kKeywordNames.begin(), kKeywordNames.end(), row.cells[0]);
      ASSERT_NE(kKeywordNames.end(), at);
      EXPECT_EQ(ids[at - kKeywordNames.begin()], row.rowId);
      EXPECT_EQ(CString(kListMask), row.cells[1]);
    }
    CloseDialog(dlg);
  });
  RunWindow();
}

INSTANTIATE_TEST_SUITE_P(
    Keywords, KeywordTest,
    ::testing::Values(KeywordCase{"AsciiCapitals", L"MAIL", L"mail", {L"mail 163", L"GMail", L"MAILBOX"}, false},
                      KeywordCase{
                          "BlanksAround", L" \tMaIl\x3000 ", L"mail", {L"mail 163", L"GMail", L"MAILBOX"}, false},
                      KeywordCase{"FullWidthCapitalsAreNotLowered", L"ＭＡＩＬ", L"ＭＡＩＬ", {}, false},
                      KeywordCase{"FullWidthLetters", L"ｍａｉｌ", L"ｍａｉｌ", {L"ｍａｉｌ 全角"}, false},
                      KeywordCase{"Chinese", L"银", L"银", {L"网银", L"银行卡"}, false},
                      KeywordCase{"InnerBlankKept", L"l 1", L"l 1", {L"mail 163"}, false},
                      KeywordCase{"NoBreakSpaceIsNotBlank", L"\xa0", L"\xa0", {}, false},
                      KeywordCase{"MatchesNothing", L"zzz", L"zzz", {}, false},
                      KeywordCase{"BlanksOnly", L" \t\x3000 ", L"", {}, true},
                      KeywordCase{"Cleared", L"", L"", {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VaultWindowTest, ReloadShowsStoreOrderWhileTheKeywordStays) {
  StoreRecords(kKeywordNames);
  driver
      .Then([&](HWND dlg) {
        Click(dlg, IDC_ADD_RECORD);
        SetText(dlg, IDC_SEARCH, L"Mail");
        ASSERT_NE(kKeywordNames[0], Names(ListOf(dlg))[0]);
        ::PostMessageW(dlg, WM_RELOAD_LIST, 0, 0);
      })
      .ThenOnSame([&](HWND dlg) {
        HWND list = ListOf(dlg);
        EXPECT_EQ(kKeywordNames, Names(list));  // the unsaved new-record row is gone too
        EXPECT_EQ(CString(L"Mail"), GetText(dlg, IDC_SEARCH));
        EXPECT_EQ(CString(L"mail"), g_strKeyword);
        // The next change of the search field brings the keyword order back.
        SetText(dlg, IDC_SEARCH, L"Mail ");
        const std::vector<CString> names = Names(list);
        EXPECT_EQ((NameSet{L"mail 163", L"GMail", L"MAILBOX"}), NameSet(names.begin(), names.begin() + 3));
        CloseDialog(dlg);
      });
  RunWindow();
  EXPECT_EQ(0u, unrunSteps);
}

// ---- dialogs opened from the window ---------------------------------------------------

struct OpenCase {
  const char* name;
  UINT message;  // sent to the window
  WPARAM wParam;
  const wchar_t* caption;  // of the dialog that opens
};

void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }

class OpenDialogTest : public VaultWindowTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenDialogTest, OpensOwnedByTheWindowAndLeavesTheListAlone) {
  const OpenCase& c = GetParam();
  StoreRecords({L"甲", L"乙"});
  HWND window = nullptr;
  CString caption;
  bool windowDisabled = false;
  HWND owner = nullptr;
  driver
      .Then([&](HWND dlg) {
        window = dlg;
        Click(dlg, IDC_ADD_RECORD);
        const LPARAM control =
            c.message == WM_COMMAND ? reinterpret_cast<LPARAM>(::GetDlgItem(dlg, LOWORD(c.wParam))) : 0;
        ::SendMessageW(dlg, c.message, c.wParam, control);
        EXPECT_EQ(3, ListView_GetItemCount(ListOf(dlg)));
        CloseDialog(dlg);
      })
      .Then([&](HWND dlg) {
        caption = WindowText(dlg);
        owner = ::GetWindow(dlg, GW_OWNER);
        windowDisabled = !::IsWindowEnabled(window);
        CloseDialog(dlg);
      });
  EXPECT_EQ(IDCANCEL, RunWindow());
  EXPECT_EQ(0u, unrunSteps);
  EXPECT_EQ(CString(c.caption), caption);
  EXPECT_EQ(window, owner);
  EXPECT_TRUE(windowDisabled);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, OpenDialogTest,
    ::testing::Values(OpenCase{"AboutButton", WM_COMMAND, MAKEWPARAM(IDC_ABOUT, BN_CLICKED), L"关于竹影保险箱"},
                      OpenCase{"AboutSystemMenuEntry", WM_SYSCOMMAND, IDM_ABOUTBOX, L"关于竹影保险箱"},
                      OpenCase{"AboutSystemMenuEntryWithLowBits", WM_SYSCOMMAND, IDM_ABOUTBOX | 0x3, L"关于竹影保险箱"},
                      OpenCase{"ChangePasswordButton", WM_COMMAND, MAKEWPARAM(IDC_CHANGE_LOGIN_PASSWORD, BN_CLICKED),
                               L"修改登录密码"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- keys and the close box ----------------------------------------------------------

struct EndCase {
  const char* name;
  int focus;  // the control that has the keyboard focus; 0: a cell editor
  UINT message;
  WPARAM wParam;
  INT_PTR result;  // -2: the window stays open
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class EndTest : public VaultWindowTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndTest, DefaultPathsEndTheWindow) {
  const EndCase& c = GetParam();
  StoreRecords({L"甲", L"乙"});
  bool stayedOpen = false;
  driver
      .Then([&](HWND dlg) {
        HWND list = ListOf(dlg);
        if (c.focus == 0) {
          PostClick(list, PointAt(list, At::kCell, 0, 0), false);
        } else {
          ::SetFocus(::GetDlgItem(dlg, c.focus));
        }
      })
      .ThenOnSame([&](HWND dlg) {
        HWND target = ::GetFocus();
        if (c.focus == 0) {
          EXPECT_EQ(VisibleEditor(dlg), target);
        } else {
          EXPECT_EQ(::GetDlgItem(dlg, c.focus), target);
        }
        if (c.message == WM_SYSCOMMAND) target = dlg;
        ::PostMessageW(target, c.message, c.wParam, 0);
      })
      .ThenOnSame([&](HWND dlg) {
        stayedOpen = true;
        CloseDialog(dlg);
      });
  const INT_PTR result = RunWindow();
  EXPECT_EQ(c.result == -2, stayedOpen);
  if (c.result != -2) {
    EXPECT_EQ(c.result, result);
  }
  EXPECT_EQ((std::vector<CString>{L"甲", L"乙"}), StoredNames());
}

INSTANTIATE_TEST_SUITE_P(Keys, EndTest,
                         ::testing::Values(EndCase{"EnterInTheSearchField", IDC_SEARCH, WM_KEYDOWN, VK_RETURN, IDOK},
                                           EndCase{"EnterInTheList", IDC_RECORD_LIST, WM_KEYDOWN, VK_RETURN, IDOK},
                                           EndCase{"EscapeInTheSearchField", IDC_SEARCH, WM_KEYDOWN, VK_ESCAPE,
                                                   IDCANCEL},
                                           EndCase{"CloseBox", IDC_SEARCH, WM_SYSCOMMAND, SC_CLOSE, IDCANCEL},
                                           EndCase{"EnterInACellEditor", 0, WM_KEYDOWN, VK_RETURN, -2},
                                           EndCase{"EscapeInACellEditor", 0, WM_KEYDOWN, VK_ESCAPE, -2}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a damaged vault ---------------------------------------------------------------------

struct DamageCase {
  const char* name;
  const char* page;  // "leaf": a leaf in the middle of the records; "root": their interior root; "overflow"; "one";
                     // "marker": the page of the marker's table
  int answer;        // to the rescue question
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class DamagedVaultRunTest : public VaultWindowTest {
 protected:
  // Logs in with "pw", as the start does before the window opens.
  void LogIn() {
    driver.Then([&](HWND dlg) {
      SetText(dlg, IDC_LOGIN_PASSWORD, L"pw");
      Click(dlg, IDOK);
    });
    CLoginDlg login;
    EXPECT_EQ(IDOK, login.DoModal());
  }

  // The names the list shows, the window opened after a login with "pw".
  std::vector<CString> LogInAndList() {
    LogIn();
    std::vector<CString> shown;
    driver.Then([&](HWND dlg) {
      shown = Names(ListOf(dlg));
      CloseDialog(dlg);
    });
    RunWindow();
    return shown;
  }

  // 150 records, one leaf in their middle damaged; the store closed.
  void StoreDamaged() {
    StoreNumbered(150);
    CloseStore();
    damagePage(DbFile(), middleLeaf(mapPages(DbFile(), "pw"))->first);
  }

  // The copies kept beside the vault, by name.
  std::vector<std::string> Copies() const {
    std::vector<std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("mydb.dat.damaged-", 0) == 0) copies.push_back(name);
    }
    return copies;
  }

  // The copy's path as the messages give it.
  CString CopyAsShown(const std::string& name) const {
    return AsWindowsPath(g_strDataFolder + L"/" + Utf8ToWide(name.data(), static_cast<int>(name.size())));
  }
};

class DamagedVaultTest : public DamagedVaultRunTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedVaultTest, KeepsACopyThenRescuesEveryRecordOffTheDamagedPage) {
  const DamageCase& c = GetParam();
  StoreNumbered(150);  // several pages of records
  const std::string tag = "<long><long>";
  CString longPassword;
  while (longPassword.GetLength() < 2600) longPassword += L"<long><long>";
  ASSERT_GT(g_pStore->InsertRecord(L"长密码", L"u", longPassword), 0);
  stored.push_back(L"长密码");
  CloseStore();
  const PageMap map = mapPages(DbFile(), "pw");
  std::set<long long> lost;
  int page = map.passwordRoot;
  if (std::string(c.page) == "leaf") {
    page = middleLeaf(map)->first;
    lost = middleLeaf(map)->second;
  } else if (std::string(c.page) == "one") {
    page = 1;
  } else if (std::string(c.page) == "marker") {
    page = map.keyRoot;
  } else if (std::string(c.page) == "overflow") {
    page = overflowPageHolding(DbFile(), "pw", tag);
    lost = {static_cast<long long>(stored.size())};
  }
  ASSERT_GT(page, 0);
  damagePage(DbFile(), page);
  const Bytes damaged = readFileBytes(DbFile());
  std::vector<CString> kept;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (lost.count(static_cast<long long>(i + 1)) == 0) kept.push_back(stored[i]);
  }

  driver.Answer({c.answer});
  const std::vector<CString> shown = LogInAndList();

  // The copy beside the file, byte for byte what was damaged.
  std::vector<std::string> copies;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("mydb.dat.damaged-", 0) == 0) copies.push_back(name);
  }
  ASSERT_EQ(1u, copies.size());
  EXPECT_EQ(damaged, readFileBytes(dir.file(copies[0])));
  ASSERT_LE(1u, DialogDriver::MessageBoxes().size());
  const CString copy =
      AsWindowsPath(g_strDataFolder + L"/" + Utf8ToWide(copies[0].data(), static_cast<int>(copies[0].size())));
  CString question;
  question.Format(kDamagedFileQuestion, AsWindowsPath(g_strDbPath).GetString(), copy.GetString());
  EXPECT_EQ(-1, question.Find(L"/"));
  EXPECT_EQ(question, DialogDriver::MessageBoxes()[0].text);
  EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION), DialogDriver::MessageBoxes()[0].type);

  if (c.answer == IDYES) {
    ASSERT_EQ(2u, DialogDriver::MessageBoxes().size());
    CString rescued;
    rescued.Format(kRescuedMessage, static_cast<int>(kept.size()));
    EXPECT_EQ(rescued, DialogDriver::MessageBoxes()[1].text);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONINFORMATION), DialogDriver::MessageBoxes()[1].type);
    EXPECT_EQ(kept, shown);
    // The new vault opens under the same password, sound and without a word.
    CloseStore();
    const std::vector<CString> again = LogInAndList();
    EXPECT_EQ(kept, again);
    EXPECT_EQ(2u, DialogDriver::MessageBoxes().size());
    sqlite3* db = openWithKey(DbFile(), "pw");
    EXPECT_EQ("ok", integrityCheck(db));
    sqlite3_close(db);
  } else {
    // What could be read, from the first record on; nothing is written.
    EXPECT_EQ(1u, DialogDriver::MessageBoxes().size());
    EXPECT_LT(shown.size(), stored.size());
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), stored.begin()));
    EXPECT_EQ(0, g_pStore->InsertRecord(L"new", L"u", L"p"));
    EXPECT_EQ(damaged, readFileBytes(DbFile()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, DamagedVaultTest,
    ::testing::Values(DamageCase{"LeafRescued", "leaf", IDYES}, DamageCase{"InteriorRescued", "root", IDYES},
                      DamageCase{"OverflowRescued", "overflow", IDYES}, DamageCase{"PageOneRescued", "one", IDYES},
                      DamageCase{"MarkerPageRescued", "marker", IDYES}, DamageCase{"LeafLeftAsItWas", "leaf", IDNO}),
    [](const auto& info) { return std::string(info.param.name); });

// The rescue declined at each start: the one copy kept at the first serves
// every later start (the file has not changed), and the question says where it is.
TEST_F(DamagedVaultRunTest, DecliningAtEachStartKeepsOneCopyAndSaysWhereItIs) {
  StoreDamaged();
  driver.Answer({IDNO, IDNO});
  LogInAndList();
  CloseStore();
  LogInAndList();
  const std::vector<std::string> copies = Copies();
  ASSERT_EQ(1u, copies.size());
  ASSERT_EQ(2u, DialogDriver::MessageBoxes().size());
  const CString where = AsWindowsPath(g_strDbPath);
  CString first;
  first.Format(kDamagedFileQuestion, where.GetString(), CopyAsShown(copies[0]).GetString());
  CString second;
  second.Format(kDamagedFileEarlierCopyQuestion, where.GetString(), CopyAsShown(copies[0]).GetString());
  EXPECT_EQ(first, DialogDriver::MessageBoxes()[0].text);
  EXPECT_EQ(second, DialogDriver::MessageBoxes()[1].text);
}

// Runs what is queued as a message box's own loop does: no pre-translation.
void DispatchQueued();

// The main window of this thread, however far it has come.
HWND VaultWindowOfThisThread() {
  HWND found = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM result) {
        if (!::GetDlgItem(window, IDC_RECORD_LIST)) return TRUE;
        *reinterpret_cast<HWND*>(result) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// A reload posted while the rescue question waits, and dispatched by the
// question's own loop, meets the same damage: it shows what it reads and
// asks nothing more.
TEST_F(DamagedVaultRunTest, AReloadDispatchedWhileTheRescueIsAskedAsksNothingMore) {
  StoreDamaged();
  LogIn();
  if (HasFailure()) return;
  std::vector<CString> asked;
  g_whileAsked = [&](const MessageBoxRequest& request) {
    asked.push_back(request.text);
    if (asked.size() == 1) {
      ::PostMessageW(VaultWindowOfThisThread(), WM_RELOAD_LIST, 0, 0);
      DispatchQueued();
    }
    return IDNO;
  };
  AfxSetMessageBoxHook(AnswerAfterMeanwhile);
  driver.Then([](HWND dlg) { CloseDialog(dlg); });
  RunWindow();
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ(0, asked[0].Find(L"密码文件已损坏"));
  EXPECT_EQ(1u, Copies().size());
}

// ---- a question while another program is active ---------------------------------------

// A window of another thread, standing for another program.
class OtherProgram {
 public:
  OtherProgram() {
    m_ready = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_thread = ::CreateThread(nullptr, 0, &Run, this, 0, &m_threadId);
    ::WaitForSingleObject(m_ready, 60000);
  }
  ~OtherProgram() {
    ::PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
    ::WaitForSingleObject(m_thread, 60000);
    ::CloseHandle(m_thread);
    ::CloseHandle(m_ready);
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  // The user switches to it: this thread's windows lose the activation.
  void SwitchTo() const { ::SetForegroundWindow(m_window); }

 private:
  static DWORD WINAPI Run(LPVOID param) {
    OtherProgram* self = static_cast<OtherProgram*>(param);
    self->m_window = ::CreateWindowExW(0, L"STATIC", L"其他程序", WS_POPUP | WS_CAPTION, 0, 0, 200, 100, nullptr,
                                       nullptr, nullptr, nullptr);
    ::ShowWindow(self->m_window, SW_SHOWNOACTIVATE);
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists before the signal
    ::SetEvent(self->m_ready);
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
    ::DestroyWindow(self->m_window);
    return 0;
  }

  HANDLE m_ready = nullptr;
  HANDLE m_thread = nullptr;
  DWORD m_threadId = 0;
  HWND m_window = nullptr;
};

// Runs what is queued as a message box's own loop does: no pre-translation.
void DispatchQueued() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

TEST_F(VaultWindowTest, AQuestionRaisedByAFocusLossBelongsToTheWindowAndHoldsOffEdits) {
  StoreRecords({L"甲", L"乙", L"丙"});
  OtherProgram other;
  struct Seen {
    HWND owner = nullptr;
    bool ownerEnabled = true;
    HWND active = nullptr;
    HWND editorBegun = nullptr;  // an editor that opened while the question waited
  } seen;
  HWND window = nullptr;
  driver
      .Then([&](HWND dlg) {
        window = dlg;
        HWND list = ListOf(dlg);
        PostClick(list, PointAt(list, At::kCell, 0, 2), false);
      })
      .ThenOnSame([&](HWND dlg) {
        HWND editor = VisibleEditor(dlg);
        ASSERT_NE(nullptr, editor);
        ::SetWindowTextW(editor, L"新密码");
        g_whileAsked = [&](const MessageBoxRequest& request) {
          seen.owner = request.owner;
          seen.ownerEnabled = ::IsWindowEnabled(request.owner) != FALSE;
          seen.active = ::GetActiveWindow();
          // A click on another cell, and a begin posted to another editor.
          HWND list = ListOf(dlg);
          PostClick(list, PointAt(list, At::kCell, 1, 1), false);
          CListCtrl* listObject = static_cast<CListCtrl*>(CWnd::FromHandlePermanent(list));
          ::PostMessageW(FindCellEditor(listObject, 0)->m_hWnd, WM_BEGINCELLEDIT, 2, 0);
          DispatchQueued();
          seen.editorBegun = VisibleEditor(dlg, editor);
          return IDNO;
        };
        AfxSetMessageBoxHook(AnswerAfterMeanwhile);
        other.SwitchTo();  // the focus loss commits: the change question
      })
      .ThenOnSame([&](HWND dlg) {
        EXPECT_EQ(nullptr, VisibleEditor(dlg));  // nothing begun meanwhile begins afterwards
        CloseDialog(dlg);
      });
  RunWindow();
  EXPECT_EQ(0u, unrunSteps);
  EXPECT_EQ(nullptr, seen.active);  // no window of this program was active
  EXPECT_EQ(window, seen.owner);
  EXPECT_FALSE(seen.ownerEnabled);
  EXPECT_EQ(nullptr, seen.editorBegun);
  EXPECT_EQ(stored, StoredNames());
}

// ---- a file that is busy, or changed under the window --------------------------------

// Another connection to the vault, as another program would hold it.
class SecondConnectionTest : public VaultWindowTest {
 protected:
  ~SecondConnectionTest() override { sqlite3_close(other); }
  void Open() { other = openWithKey(DbFile(), "pw"); }
  sqlite3* other = nullptr;
};

// Whether the window has the list draw row 0's text grey.
bool DrawnGrey(HWND dlg) {
  NMLVCUSTOMDRAW draw{};
  draw.nmcd.hdr.hwndFrom = ListOf(dlg);
  draw.nmcd.hdr.idFrom = IDC_RECORD_LIST;
  draw.nmcd.hdr.code = NM_CUSTOMDRAW;
  draw.nmcd.dwDrawStage = CDDS_PREPAINT;
  const LPARAM notify = reinterpret_cast<LPARAM>(&draw);
  if (::SendMessageW(dlg, WM_NOTIFY, IDC_RECORD_LIST, notify) != CDRF_NOTIFYITEMDRAW) return false;
  draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
  draw.clrText = CLR_DEFAULT;
  ::SendMessageW(dlg, WM_NOTIFY, IDC_RECORD_LIST, notify);
  return draw.clrText == ::GetSysColor(COLOR_GRAYTEXT);
}

// The first act after the file is free, which reads it again: a click on
// the list or on the add button is used up by that (it aimed at rows that
// have moved); a key goes on to the list or the search field.
struct FreeingAct {
  const char* name;
  std::function<void(HWND dlg)> act;
  CString searchText;             // what the search field holds afterwards
  bool readsAfterAPause = false;  // a key: the read waits until typing pauses
};

void PrintTo(const FreeingAct& c, std::ostream* out) { *out << c.name; }

class BusyReloadTest : public SecondConnectionTest, public ::testing::WithParamInterface<FreeingAct> {};

// A key pressed and let go; the dialog's loop translates it into its character.
void PostKey(HWND window, WPARAM key) {
  ::PostMessageW(window, WM_KEYDOWN, key, 1);
  ::PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

void ClickName(HWND dlg) {
  HWND list = ListOf(dlg);
  PostClick(list, PointAt(list, At::kCell, 0, 0), false);
}

// A reload that meets a file another program holds: the rows shown stay,
// greyed; a click on a cell tries the read again and, the file still held,
// is refused with the reason, as are the delete command and an edit begun
// by a key. The first act after the file is free reads it again and shows
// the store as it is then, in black; a click after that edits.
TEST_P(BusyReloadTest, KeepsTheRowsGreyedAndRefusesEditsUntilTheFileReadsAgain) {
  StoreRecords({L"甲", L"乙"});
  Open();
  struct Seen {
    std::vector<CString> names;
    bool grey = false;
    HWND editor = nullptr;
    CString search;
  } held, clicked, refused, freed, edited;
  const auto see = [](HWND dlg) {
    return Seen{Names(ListOf(dlg)), DrawnGrey(dlg), VisibleEditor(dlg), GetText(dlg, IDC_SEARCH)};
  };
  driver
      .Then([&](HWND dlg) {
        EXPECT_FALSE(DrawnGrey(dlg));
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr));
        ::PostMessageW(dlg, WM_RELOAD_LIST, 0, 0);
      })
      .ThenOnSame([&](HWND dlg) {
        held = see(dlg);
        ClickName(dlg);
      })
      .ThenOnSame([&](HWND dlg) {
        clicked = see(dlg);
        Select(ListOf(dlg), 0);
        ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(ID_DELETE_RECORD, 0), 0);
        CListCtrl* list = static_cast<CListCtrl*>(CWnd::FromHandlePermanent(ListOf(dlg)));
        ::PostMessageW(FindCellEditor(list, 0)->m_hWnd, WM_BEGINCELLEDIT, 1, 0);
      })
      .ThenOnSame([&](HWND dlg) {
        refused = see(dlg);
        // The other program changes the store and lets it go.
        ASSERT_EQ(SQLITE_OK,
                  sqlite3_exec(other, "insert into password values('丙','u','p'); COMMIT", nullptr, nullptr, nullptr));
        GetParam().act(dlg);
      })
      .ThenOnSame([&](HWND dlg) {
        if (GetParam().readsAfterAPause) ::SendMessageW(dlg, WM_TIMER, kStaleRetryTimer, 0);
        freed = see(dlg);
        ClickName(dlg);
      })
      .ThenOnSame([&](HWND dlg) {
        edited = see(dlg);
        CloseDialog(dlg);
      });
  RunWindow();
  EXPECT_EQ(0u, unrunSteps);
  for (const Seen& seen : {held, clicked, refused}) {
    EXPECT_EQ(stored, seen.names);
    EXPECT_TRUE(seen.grey);
    EXPECT_EQ(nullptr, seen.editor);
  }
  const std::vector<CString> now{L"甲", L"乙", L"丙"};
  EXPECT_EQ(now, freed.names);  // no new-record row either
  EXPECT_FALSE(freed.grey);
  EXPECT_EQ(nullptr, freed.editor);
  EXPECT_EQ(GetParam().searchText, freed.search);
  EXPECT_EQ(now, edited.names);
  EXPECT_NE(nullptr, edited.editor);
  std::vector<CString> texts;
  for (const MessageBoxRequest& box : DialogDriver::MessageBoxes()) texts.push_back(box.text);
  EXPECT_EQ((std::vector<CString>{kUnreadableNowMessage, kStaleRowsMessage, kStaleRowsMessage, kStaleRowsMessage}),
            texts);
  EXPECT_EQ(now, StoredNames());
}

INSTANTIATE_TEST_SUITE_P(
    Acts, BusyReloadTest,
    ::testing::Values(FreeingAct{"ClickOnACell", ClickName, L""},
                      FreeingAct{"ClickOnAdd",
                                 [](HWND dlg) {
                                   HWND add = ::GetDlgItem(dlg, IDC_ADD_RECORD);
                                   ::PostMessageW(add, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
                                   ::PostMessageW(add, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
                                 },
                                 L""},
                      FreeingAct{"KeyInTheList", [](HWND dlg) { PostKey(ListOf(dlg), VK_DOWN); }, L"", true},
                      FreeingAct{"KeyInTheSearchField", [](HWND dlg) { PostKey(::GetDlgItem(dlg, IDC_SEARCH), 'X'); },
                                 L"x", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Typing over greyed rows goes on at once and reads nothing; the read waits
// until typing pauses, once, and shows the rows in the keyword's order.
TEST_F(SecondConnectionTest, TypingOverGreyedRowsReadsOnceItPausesInTheKeywordsOrder) {
  StoreRecords({L"甲", L"乙"});
  Open();
  // The pause ends when this test says so.
  const UINT pause = SetStaleRetryPause(24 * 60 * 60 * 1000);
  std::vector<CString> whileTyping, afterThePause;
  bool greyWhileTyping = false, greyAfterThePause = true;
  std::size_t readsPutOff = 0;
  driver
      .Then([&](HWND dlg) {
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr));
        ::PostMessageW(dlg, WM_RELOAD_LIST, 0, 0);
      })
      .ThenOnSame([&](HWND dlg) {
        // The other program adds a record and lets the file go.
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "insert into password values('Mail','u','p'); COMMIT", nullptr,
                                          nullptr, nullptr));
        for (WPARAM key : {'M', 'A', 'I', 'L'}) PostKey(::GetDlgItem(dlg, IDC_SEARCH), key);
      })
      .ThenOnSame([&](HWND dlg) {
        whileTyping = Names(ListOf(dlg));
        greyWhileTyping = DrawnGrey(dlg);
        for (const DialogDriver::TimerStart& timer : DialogDriver::Timers()) {
          if (timer.window == dlg && timer.id == kStaleRetryTimer) ++readsPutOff;
        }
        ::SendMessageW(dlg, WM_TIMER, kStaleRetryTimer, 0);
      })
      .ThenOnSame([&](HWND dlg) {
        afterThePause = Names(ListOf(dlg));
        greyAfterThePause = DrawnGrey(dlg);
        CloseDialog(dlg);
      });
  RunWindow();
  SetStaleRetryPause(pause);
  EXPECT_EQ(0u, unrunSteps);
  EXPECT_EQ(stored, whileTyping);
  EXPECT_TRUE(greyWhileTyping);
  EXPECT_EQ(4u, readsPutOff);  // each key put the read off again
  EXPECT_EQ((std::vector<CString>{L"Mail", L"甲", L"乙"}), afterThePause);
  EXPECT_FALSE(greyAfterThePause);
  ASSERT_EQ(1u, DialogDriver::MessageBoxes().size());
  EXPECT_EQ(CString(kUnreadableNowMessage), DialogDriver::MessageBoxes()[0].text);
}

// A disk that fails part way through the first read of the list, which
// fills the list while it reads: the rows read before the failure do not
// pass for the vault. The list stays empty and greyed, and the next click
// reads it whole.
TEST_F(VaultWindowTest, AFirstReadThatFailsPartWayShowsNoRowUntilTheFileReadsAgain) {
  StoreNumbered(400);
  CloseStore();
  installFaultVfs();
  sqlite3_vfs* const usual = sqlite3_vfs_find(nullptr);
  sqlite3_vfs_register(sqlite3_vfs_find(kFaultyCodecVfs), 1);
  // On a connection just opened, a few pages of records read, then no more.
  constexpr int kFailingRead = 8;
  const auto openAndFail = [] {
    g_pStore = new CPasswordStore(g_strDbPath, L"pw");
    armFault(FaultMode::kPersistent, kFailingRead);
  };
  openAndFail();
  int readBeforeTheFailure = 0;
  const auto count = [](void* counted, int, const char*, int) { ++*static_cast<int*>(counted); };
  EXPECT_EQ(kReadUnavailable, g_pStore->ReadRecordNames(count, &readBeforeTheFailure));
  disarmFault();
  CloseStore();
  openAndFail();
  std::vector<CString> failed, again;
  bool greyWhileFailed = false, greyAfterwards = true;
  driver
      .Then([&](HWND dlg) {
        failed = Names(ListOf(dlg));
        greyWhileFailed = DrawnGrey(dlg);
        disarmFault();
        ClickName(dlg);
      })
      .ThenOnSame([&](HWND dlg) {
        again = Names(ListOf(dlg));
        greyAfterwards = DrawnGrey(dlg);
        CloseDialog(dlg);
      });
  RunWindow();
  sqlite3_vfs_register(usual, 1);
  EXPECT_EQ(0u, unrunSteps);
  EXPECT_GT(readBeforeTheFailure, 0);
  EXPECT_LT(readBeforeTheFailure, 400);
  EXPECT_TRUE(failed.empty());
  EXPECT_TRUE(greyWhileFailed);
  EXPECT_EQ(stored, again);
  EXPECT_FALSE(greyAfterwards);
  ASSERT_EQ(1u, DialogDriver::MessageBoxes().size());
  EXPECT_EQ(CString(kUnreadableNowMessage), DialogDriver::MessageBoxes()[0].text);
}

TEST_F(SecondConnectionTest, AVaultReKeyedUnderTheWindowIsLeftAloneUntilTheNextStart) {
  StoreRecords({L"甲", L"乙"});
  Open();
  Bytes rekeyed;
  driver
      .Then([&](HWND dlg) {
        ASSERT_EQ(SQLITE_OK, sqlite3_rekey(other, "other", 5));
        rekeyed = readFileBytes(DbFile());
        ::PostMessageW(dlg, WM_RELOAD_LIST, 0, 0);
      })
      .ThenOnSame([&](HWND dlg) {
        EXPECT_TRUE(Names(ListOf(dlg)).empty());
        CloseDialog(dlg);
      });
  RunWindow();
  ASSERT_EQ(1u, DialogDriver::MessageBoxes().size());
  EXPECT_EQ(CString(kChangedOutsideMessage), DialogDriver::MessageBoxes()[0].text);
  EXPECT_EQ(0, g_pStore->InsertRecord(L"丙", L"u", L"p"));
  EXPECT_EQ(rekeyed, readFileBytes(DbFile()));
  EXPECT_TRUE(holdsRecords(
      DbFile(), "other", {Record{"甲", "user of 甲", "password of 甲"}, Record{"乙", "user of 乙", "password of 乙"}}));
}

}  // namespace

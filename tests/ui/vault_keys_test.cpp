// The main window with the keyboard alone, by real key input through the
// window's own loop: the list's focused row, F2, the context-menu keys, and
// the editor that the new-record commands leave open.
#include "ui/ui_texts.h"
#include "ui/vault_window_run.h"
#include "ui/vault_window_view.h"

namespace {

int FocusedRow(HWND list) { return ListView_GetNextItem(list, -1, LVNI_FOCUSED); }

// The editor is open over (row, column), with the keyboard focus and this text.
void ExpectEditorOver(HWND dlg, int row, int column, const CString& text) {
  HWND editor = VisibleEditor(dlg);
  ASSERT_NE(nullptr, editor);
  EXPECT_EQ(editor, ::GetFocus());
  const RECT cell = CellRect(ListOf(dlg), row, column);
  const RECT edit = EditorRectInList(editor, ListOf(dlg));
  EXPECT_EQ(cell.top, edit.top);
  EXPECT_LT(cell.left, edit.left);
  EXPECT_LE(edit.left, cell.left + 2);
  EXPECT_EQ(text, WindowText(editor));
}

class VaultKeysTest : public VaultWindowRun {};

TEST_F(VaultKeysTest, TheListFocusesItsFirstRowAndF2OpensTheFocusedName) {
  Store({{L"甲", L"a"}, {L"乙", L"b"}, {L"丙", L"c"}});
  driver
      .Then([](HWND dlg) {
        HWND list = ListOf(dlg);
        ASSERT_EQ(-1, FocusedRow(list));
        ::SetFocus(list);
        EXPECT_EQ(0, FocusedRow(list));
        PressKeys({VK_DOWN});
        PressKeys({VK_F2});
      })
      .ThenOnSame([](HWND dlg) {
        ExpectEditorOver(dlg, 1, 0, L"乙");
        CloseDialog(dlg);
      });
  RunWindow();
}

TEST_F(VaultKeysTest, AddOpensTheNewRowsNameForTyping) {
  Store({{L"甲", L"a"}});
  driver.Then([](HWND dlg) { Click(dlg, IDC_ADD_RECORD); })
      .ThenOnSame([](HWND dlg) {
        ExpectEditorOver(dlg, 1, 0, kPlaceholders[0]);
        TypeText(L"new one");
        PressKeys({VK_RETURN});
      })
      .ThenOnSame([&](HWND dlg) {
        EXPECT_EQ((std::vector<CString>{L"甲", L"new one"}), StoredNames());
        ExpectEditorOver(dlg, 1, 1, L"");  // Enter moved on to the stored record's user name
        CloseDialog(dlg);
      });
  RunWindow();
}

// Editing ended by the last cell of a record just made from the new-record
// row: the keyboard goes on from that record, not from row 0.
class LastCellKeyTest : public VaultKeysTest, public ::testing::WithParamInterface<WORD> {};

TEST_P(LastCellKeyTest, LeavesTheFocusAndSelectionOnTheNewRecord) {
  Store({{L"甲", L"a"}, {L"乙", L"b"}, {L"丙", L"c"}});
  const WORD key = GetParam();
  driver.Then([](HWND dlg) { Click(dlg, IDC_ADD_RECORD); })
      .ThenOnSame([&](HWND) {
        TypeText(L"new one");
        PressKeys({key});
      })
      .ThenOnSame([&](HWND) {
        TypeText(L"user");
        PressKeys({key});
      })
      .ThenOnSame([&](HWND dlg) {
        ExpectEditorOver(dlg, 3, 2, L"");  // the record's password, stored empty
        TypeText(L"secret");
        PressKeys({key});
      })
      .ThenOnSame([](HWND dlg) {
        HWND list = ListOf(dlg);
        EXPECT_EQ(nullptr, VisibleEditor(dlg));
        EXPECT_EQ(list, ::GetFocus());
        EXPECT_EQ(3, FocusedRow(list));
        EXPECT_EQ(3, ListView_GetNextItem(list, -1, LVNI_SELECTED));
        EXPECT_EQ(-1, ListView_GetNextItem(list, 3, LVNI_SELECTED));
        CloseDialog(dlg);
      });
  RunWindow();
  EXPECT_EQ((std::vector<CString>{L"甲", L"乙", L"丙", L"new one"}), StoredNames());
  EXPECT_TRUE(DialogDriver::MessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, LastCellKeyTest, ::testing::Values(VK_RETURN, VK_TAB),
                         [](const auto& info) { return std::string(info.param == VK_RETURN ? "Enter" : "Tab"); });

// Tab or Shift+Tab into the list: the focused row shows it, selected and in
// view (the focus rectangle alone is hidden until the keyboard is used, and
// thin beside the grid lines). At the system DPI.
struct TabCase {
  const char* name;
  int from;           // the control that has the focus
  bool backwards;     // Shift+Tab
  int focusedBefore;  // the list's focused row before; -1: none
  int topBefore;      // the list's top row before
  int focusedAfter;
};

void PrintTo(const TabCase& c, std::ostream* out) { *out << c.name; }

class ScaledTabIntoTheListTest : public VaultKeysTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(ScaledTabIntoTheListTest, ShowsTheFocusedRowSelected) {
  const TabCase& c = GetParam();
  std::vector<Record> records;
  static const wchar_t* names[] = {L"r00", L"r01", L"r02", L"r03", L"r04", L"r05", L"r06",
                                   L"r07", L"r08", L"r09", L"r10", L"r11", L"r12", L"r13"};
  for (const wchar_t* name : names) records.push_back({name, name});
  Store(records);
  const int expected = c.focusedAfter;
  driver
      .Then([&](HWND dlg) {
        HWND list = ListOf(dlg);
        if (c.focusedBefore >= 0) ListView_SetItemState(list, c.focusedBefore, LVIS_FOCUSED, LVIS_FOCUSED);
        RECT first{};
        ListView_GetItemRect(list, 0, &first, LVIR_BOUNDS);
        ListView_EnsureVisible(list, 0, FALSE);
        ListView_Scroll(list, 0, c.topBefore * (first.bottom - first.top));
        ASSERT_EQ(c.topBefore, ListView_GetTopIndex(list));
        ::SetFocus(::GetDlgItem(dlg, c.from));
        if (c.backwards) {
          PressKeys({VK_SHIFT, VK_TAB});
        } else {
          PressKeys({VK_TAB});
        }
      })
      .ThenOnSame([&](HWND dlg) {
        HWND list = ListOf(dlg);
        EXPECT_EQ(list, ::GetFocus());
        EXPECT_EQ(expected, FocusedRow(list));
        EXPECT_EQ(expected, ListView_GetNextItem(list, -1, LVNI_SELECTED));
        EXPECT_EQ(-1, ListView_GetNextItem(list, expected, LVNI_SELECTED));
        RECT row{};
        RECT client{};
        ListView_GetItemRect(list, expected, &row, LVIR_BOUNDS);
        ::GetClientRect(list, &client);
        EXPECT_GE(row.top, 0);
        EXPECT_LE(row.bottom, client.bottom);
        if (c.focusedBefore < 0) {
          EXPECT_EQ(c.topBefore, ListView_GetTopIndex(list));
        }
        CloseDialog(dlg);
      });
  RunWindow();
}

INSTANTIATE_TEST_SUITE_P(Keys, ScaledTabIntoTheListTest,
                         ::testing::Values(TabCase{"TabFromTheSearchField", IDC_SEARCH, false, -1, 0, 0},
                                           TabCase{"ShiftTabFromTheAddButton", IDC_ADD_RECORD, true, -1, 0, 0},
                                           // No focused row yet: the top one in view, the list not scrolled.
                                           TabCase{"TabIntoAScrolledList", IDC_SEARCH, false, -1, 5, 5},
                                           TabCase{"TabToARowOutOfView", IDC_SEARCH, false, 12, 0, 12},
                                           TabCase{"ShiftTabToARowOutOfView", IDC_ADD_RECORD, true, 12, 0, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MenuKey {
  const char* name;
  std::vector<WORD> keys;  // pressed together
};

void PrintTo(const MenuKey& c, std::ostream* out) { *out << c.name; }

class MenuKeyTest : public VaultKeysTest, public ::testing::WithParamInterface<MenuKey> {};

TEST_P(MenuKeyTest, OnAStoredRowOpensTheDeleteMenuThere) {
  Store({{L"甲", L"a"}, {L"乙", L"b"}, {L"丙", L"c"}});
  driver.Choose({ID_DELETE_RECORD}).Answer({IDNO});
  RECT row{};
  driver
      .Then([&](HWND dlg) {
        HWND list = ListOf(dlg);
        ::SetFocus(list);
        PressKeys({VK_DOWN});
        PressKeys({VK_DOWN});
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED);  // as the editor's keys leave it
        PressKeys(GetParam().keys);
      })
      .ThenOnSame([&](HWND dlg) {
        HWND list = ListOf(dlg);
        ListView_GetItemRect(list, 2, &row, LVIR_BOUNDS);
        ::MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&row), 2);
        CloseDialog(dlg);
      });
  RunWindow();
  ASSERT_EQ(1u, DialogDriver::PopupMenus().size());
  const PopupMenuRequest& menu = DialogDriver::PopupMenus()[0];
  EXPECT_EQ(static_cast<UINT>(ID_DELETE_RECORD), menu.firstCommand);
  EXPECT_TRUE(::PtInRect(&row, POINT{menu.x, menu.y}));
  // The command acts on the focused row, which the menu selected.
  ASSERT_EQ(1u, DialogDriver::MessageBoxes().size());
  CString question;
  question.Format(kDeleteQuestion, L"丙");
  EXPECT_EQ(question, DialogDriver::MessageBoxes()[0].text);
}

TEST_P(MenuKeyTest, OnNoRowOpensTheNewRecordMenuAndOnTheNewRowNone) {
  Store({});
  driver.Choose({ID_NEW_RECORD});
  driver
      .Then([](HWND dlg) {
        ::SetFocus(ListOf(dlg));
        PressKeys(GetParam().keys);
      })
      .ThenOnSame([](HWND dlg) {
        EXPECT_EQ(1, ListView_GetItemCount(ListOf(dlg)));
        ExpectEditorOver(dlg, 0, 0, kPlaceholders[0]);
        PressKeys({VK_ESCAPE});
      })
      .ThenOnSame([](HWND dlg) {
        EXPECT_EQ(ListOf(dlg), ::GetFocus());
        EXPECT_EQ(0, FocusedRow(ListOf(dlg)));
        PressKeys(GetParam().keys);
      })
      .ThenOnSame([](HWND dlg) { CloseDialog(dlg); });
  RunWindow();
  ASSERT_EQ(1u, DialogDriver::PopupMenus().size());
  EXPECT_EQ(static_cast<UINT>(ID_NEW_RECORD), DialogDriver::PopupMenus()[0].firstCommand);
  EXPECT_TRUE(StoredNames().empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuKeyTest,
                         ::testing::Values(MenuKey{"ShiftF10", {VK_SHIFT, VK_F10}},
                                           MenuKey{"ApplicationKey", {VK_APPS}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The main window with the keyboard alone, by real key input through the
// window's own loop: the list's focused row, F2, the context-menu keys, and
// the editor that the new-record commands leave open.
#include "ui/record_texts.h"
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

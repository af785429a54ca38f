// Undoing a delete in the main window, by real clicks and keys: after 删除
// and after a cleared name, by Ctrl+Z in the list and by 撤销删除 in either
// list menu; the last 20 deletions, newest first; the refusal while another
// record bears the name; the menus' greyed entry; the cell editor's own
// Ctrl+Z; and nothing left to undo after the lock and when the window ends.
#include "res/resource.h"
#include "ui/deleted_records.h"
#include "ui/record_texts.h"
#include "ui/ui_texts.h"
#include "ui/vault_window_run.h"
#include "ui/vault_window_view.h"

#include <wtsapi32.h>

namespace {

int SelectedRow(HWND list) { return ListView_GetNextItem(list, -1, LVNI_SELECTED); }

// A right-click in the middle of the row's name, as a person's.
void RightClickRow(HWND list, int row) { PostClick(list, Centre(CellRect(list, row, 0)), true); }

// A right-click well below the last row: the list's own menu.
void RightClickBelowRows(HWND list) {
  const int count = ListView_GetItemCount(list);
  RECT last = count > 0 ? CellRect(list, count - 1, 0) : RECT{0, 0, 100, 30};
  PostClick(list, {30, last.bottom + AtTestDpi(40)}, true);
}

void PressCtrlZ(HWND list) {
  ::SetFocus(list);
  PressKeys({VK_CONTROL, 'Z'});
}

enum class DeleteBy { kMenu, kClearedName };
enum class UndoBy { kCtrlZ, kRecordMenu, kListMenu };

class UndoDeleteTest : public UiTest {
 protected:
  // Records whose user names and passwords are made from their names.
  void Store(const std::vector<CString>& names) {
    CloseStore();
    g_pStore = new CPasswordStore(g_strDbPath, L"pw");
    ASSERT_TRUE(g_pStore->WriteMarker());
    ids.clear();
    for (const CString& name : names) {
      ids.push_back(g_pStore->InsertRecord(name, L"user of " + name, L" pass of " + name + L" "));
      ASSERT_GT(ids.back(), 0);
    }
  }

  // Every record in the store: row id, name, user name, password.
  static std::vector<CString> Everything() {
    CStringArray rows;
    EXPECT_TRUE(g_pStore->ListRecords(rows));
    std::vector<CString> texts;
    for (INT_PTR i = 0; i < rows.GetSize(); ++i) texts.push_back(rows[i]);
    return texts;
  }

  // Steps that delete the record in `row` the given way, answering the question 是.
  void Delete(DeleteBy way, int row) {
    driver.Answer({IDYES});
    if (way == DeleteBy::kMenu) {
      driver.Choose({ID_DELETE_RECORD});
      driver.ThenOnSame([row](HWND dlg) { RightClickRow(ListOf(dlg), row); });
      return;
    }
    driver.ThenOnSame([row](HWND dlg) { PostClick(ListOf(dlg), Centre(CellRect(ListOf(dlg), row, 0)), false); });
    driver.ThenOnSame([](HWND dlg) {
      const HWND editor = VisibleEditor(dlg);
      ASSERT_NE(nullptr, editor);
      ::SetWindowTextW(editor, L"");
      ::PostMessageW(editor, WM_KEYDOWN, VK_RETURN, 0);
    });
  }

  // Steps that rename the record in `row` through its name cell, answering the question 是.
  void Rename(int row, const wchar_t* name) {
    driver.Answer({IDYES});
    driver.ThenOnSame([row](HWND dlg) { PostClick(ListOf(dlg), Centre(CellRect(ListOf(dlg), row, 0)), false); });
    driver.ThenOnSame([name](HWND dlg) {
      const HWND editor = VisibleEditor(dlg);
      ASSERT_NE(nullptr, editor);
      ::SetWindowTextW(editor, name);
      ::PostMessageW(editor, WM_KEYDOWN, VK_RETURN, 0);
    });
  }

  // A step that undoes the newest delete the given way.
  void Undo(UndoBy way) {
    if (way != UndoBy::kCtrlZ) driver.Choose({ID_UNDO_DELETE});
    driver.ThenOnSame([way](HWND dlg) {
      const HWND list = ListOf(dlg);
      switch (way) {
        case UndoBy::kCtrlZ: PressCtrlZ(list); break;
        case UndoBy::kRecordMenu: RightClickRow(list, 0); break;
        case UndoBy::kListMenu: RightClickBelowRows(list); break;
      }
    });
  }

  void Run() {
    driver.ThenOnSame([](HWND dlg) { CloseDialog(dlg); });
    RunVaultWindow(driver);
    EXPECT_EQ(1u, driver.Pending()) << "steps that did not run";
    // The window has ended: nothing of its deletions is kept.
    EXPECT_FALSE(HasDeletedRecords());
  }

  std::vector<int> ids;
};

struct UndoCase {
  const char* name;
  DeleteBy deleteBy;
  UndoBy undoBy;
};

class UndoDeleteWays : public UndoDeleteTest, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(UndoDeleteWays, PutsTheRecordBackWhereItStoodAndSelectsIt) {
  const UndoCase& c = GetParam();
  Store({L"甲", L"乙", L"丙"});
  const std::vector<CString> before = Everything();
  driver.Then([](HWND dlg) { PumpQueued(dlg); });
  Delete(c.deleteBy, 1);
  driver.ThenOnSame([&](HWND dlg) {
    EXPECT_EQ((std::vector<CString>{L"甲", L"丙"}), Names(ListOf(dlg)));
    EXPECT_EQ((std::vector<CString>{L"甲", L"丙"}), StoredNames());
  });
  Undo(c.undoBy);
  driver.ThenOnSame([&](HWND dlg) {
    const HWND list = ListOf(dlg);
    EXPECT_EQ((std::vector<CString>{L"甲", L"乙", L"丙"}), Names(list));
    EXPECT_EQ(1, SelectedRow(list));
    EXPECT_EQ(kListMask, CellText(list, 1, 2));
    // The same texts under the same row id.
    EXPECT_EQ(before, Everything());
    EXPECT_FALSE(HasDeletedRecords());
  });
  Run();
  // One question, the delete's; the undo asks nothing.
  ASSERT_EQ(1u, DialogDriver::MessageBoxes().size());
  EXPECT_EQ(CString(L"确认删除\"乙\"么?"), DialogDriver::MessageBoxes()[0].text);
}

INSTANTIATE_TEST_SUITE_P(Ways, UndoDeleteWays,
                         ::testing::Values(UndoCase{"MenuThenCtrlZ", DeleteBy::kMenu, UndoBy::kCtrlZ},
                                           UndoCase{"MenuThenRecordMenu", DeleteBy::kMenu, UndoBy::kRecordMenu},
                                           UndoCase{"MenuThenListMenu", DeleteBy::kMenu, UndoBy::kListMenu},
                                           UndoCase{"ClearedNameThenCtrlZ", DeleteBy::kClearedName, UndoBy::kCtrlZ},
                                           UndoCase{"ClearedNameThenRecordMenu", DeleteBy::kClearedName,
                                                    UndoBy::kRecordMenu}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UndoDeleteTest, TheLastTwentyComeBackNewestFirstAndTheOneBeforeThemStaysGone) {
  std::vector<CString> names;
  for (int i = 0; i < kMostDeletedRecords + 2; ++i) {
    CString name;
    name.Format(L"记录 %02d", i);
    names.push_back(name);
  }
  Store(names);
  const std::vector<CString> before = Everything();
  driver.Then([](HWND dlg) { PumpQueued(dlg); });
  // 记录 00 first, 记录 20 last, by both kinds of delete in turn; 记录 21 stays.
  for (int i = 0; i <= kMostDeletedRecords; ++i) Delete(i % 2 ? DeleteBy::kClearedName : DeleteBy::kMenu, 0);
  driver.ThenOnSame([&](HWND dlg) { EXPECT_EQ((std::vector<CString>{names.back()}), Names(ListOf(dlg))); });
  for (int i = kMostDeletedRecords; i >= 1; --i) {
    driver.ThenOnSame([](HWND dlg) { PressCtrlZ(ListOf(dlg)); });
    driver.ThenOnSame([&, i](HWND dlg) {
      const HWND list = ListOf(dlg);
      ASSERT_GE(SelectedRow(list), 0);
      EXPECT_EQ(names[static_cast<size_t>(i)], CellText(list, SelectedRow(list), 0));
      EXPECT_EQ(static_cast<int>(names.size()) - i, ListView_GetItemCount(list));
    });
  }
  // Nothing is left to undo: the key does nothing, the entry is greyed.
  driver.ThenOnSame([](HWND dlg) { PressCtrlZ(ListOf(dlg)); });
  driver.ThenOnSame([](HWND dlg) { RightClickRow(ListOf(dlg), 0); });
  driver.ThenOnSame([&](HWND dlg) {
    std::vector<CString> expected(names.begin() + 1, names.end());
    EXPECT_EQ(expected, Names(ListOf(dlg)));
    EXPECT_EQ(expected, StoredNames());
    // Each one restored under its own row id, with its own texts.
    EXPECT_EQ(std::vector<CString>(before.begin() + 4, before.end()), Everything());
    ASSERT_FALSE(DialogDriver::PopupMenus().empty());
    EXPECT_TRUE(DialogDriver::MenuCommandGreyed(DialogDriver::PopupMenus().size() - 1, ID_UNDO_DELETE));
  });
  Run();
  // The deletes' questions alone.
  EXPECT_EQ(static_cast<size_t>(kMostDeletedRecords + 1), DialogDriver::MessageBoxes().size());
}

TEST_F(UndoDeleteTest, ANameTakenMeanwhileIsRefusedUntilTheOtherRecordIsRenamed) {
  Store({L"甲", L"乙", L"丙"});
  const std::vector<CString> before = Everything();
  std::vector<CString> renamed;
  driver.Then([](HWND dlg) { PumpQueued(dlg); });
  Delete(DeleteBy::kMenu, 1);
  Rename(0, L"乙");
  driver.Answer({IDOK});  // the refusal
  driver.ThenOnSame([&](HWND dlg) {
    EXPECT_EQ((std::vector<CString>{L"乙", L"丙"}), Names(ListOf(dlg)));
    renamed = Everything();
    PressCtrlZ(ListOf(dlg));
  });
  driver.ThenOnSame([&](HWND dlg) {
    CString message;
    message.Format(kUndoDeleteNameTakenMessage, L"乙");
    ASSERT_FALSE(DialogDriver::MessageBoxes().empty());
    EXPECT_EQ(message, DialogDriver::MessageBoxes().back().text);
    // Nothing changed, and the deleted record still waits.
    EXPECT_EQ((std::vector<CString>{L"乙", L"丙"}), Names(ListOf(dlg)));
    EXPECT_EQ(renamed, Everything());
    EXPECT_TRUE(HasDeletedRecords());
  });
  Rename(0, L"甲");
  Undo(UndoBy::kRecordMenu);
  driver.ThenOnSame([&](HWND dlg) {
    EXPECT_EQ((std::vector<CString>{L"甲", L"乙", L"丙"}), Names(ListOf(dlg)));
    EXPECT_EQ(before, Everything());
  });
  Run();
}

TEST_F(UndoDeleteTest, TheEntryIsGreyedInBothMenusWhileNothingWaits) {
  Store({L"甲", L"乙"});
  driver.Choose({0, 0});  // the first two menus are looked at and dismissed
  driver.Then([](HWND dlg) { RightClickRow(ListOf(dlg), 0); });
  driver.ThenOnSame([](HWND dlg) { RightClickBelowRows(ListOf(dlg)); });
  Delete(DeleteBy::kMenu, 1);
  driver.ThenOnSame([](HWND dlg) { RightClickRow(ListOf(dlg), 0); });
  driver.ThenOnSame([](HWND dlg) { RightClickBelowRows(ListOf(dlg)); });
  Run();
  const std::vector<PopupMenuRequest>& menus = DialogDriver::PopupMenus();
  ASSERT_EQ(5u, menus.size());
  const UINT firstCommands[] = {ID_DELETE_RECORD, ID_NEW_RECORD, ID_DELETE_RECORD, ID_DELETE_RECORD, ID_NEW_RECORD};
  const bool greyed[] = {true, true, true, false, false};  // the third is the one the delete came from
  for (size_t i = 0; i < menus.size(); ++i) {
    EXPECT_EQ(firstCommands[i], menus[i].firstCommand) << "menu " << i;
    EXPECT_EQ(greyed[i], DialogDriver::MenuCommandGreyed(i, ID_UNDO_DELETE)) << "menu " << i;
    // Only the undo's entry depends on it.
    EXPECT_FALSE(DialogDriver::MenuCommandGreyed(i, ID_LOCK_VAULT)) << "menu " << i;
  }
}

TEST_F(UndoDeleteTest, CtrlZInAnOpenCellUndoesTypingNotTheDelete) {
  Store({L"甲", L"乙"});
  driver.Then([](HWND dlg) { PumpQueued(dlg); });
  Delete(DeleteBy::kMenu, 1);
  driver.ThenOnSame([](HWND dlg) { PostClick(ListOf(dlg), Centre(CellRect(ListOf(dlg), 0, 0)), false); });
  driver.ThenOnSame([](HWND dlg) {
    ASSERT_NE(nullptr, VisibleEditor(dlg));
    TypeText(L"x");
  });
  driver.ThenOnSame([](HWND dlg) {
    ASSERT_NE(nullptr, VisibleEditor(dlg));
    EXPECT_EQ(CString(L"x"), WindowText(VisibleEditor(dlg)));
    PressKeys({VK_CONTROL, 'Z'});
  });
  driver.ThenOnSame([](HWND dlg) {
    const HWND editor = VisibleEditor(dlg);
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(CString(L"甲"), WindowText(editor));
    EXPECT_EQ((std::vector<CString>{L"甲"}), StoredNames());
    EXPECT_TRUE(HasDeletedRecords());
    PressKeys({VK_ESCAPE});
  });
  driver.ThenOnSame([](HWND dlg) { EXPECT_EQ(nullptr, VisibleEditor(dlg)); });
  Run();
}

TEST_F(UndoDeleteTest, NothingIsLeftToUndoAfterTheLock) {
  Store({L"甲", L"乙"});
  HWND main = nullptr;
  driver.Then([&](HWND dlg) {
    main = dlg;
    PumpQueued(dlg);
  });
  Delete(DeleteBy::kMenu, 1);
  driver.ThenOnSame([](HWND dlg) {
    ASSERT_TRUE(HasDeletedRecords());
    ::SendMessageW(dlg, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
  });
  driver.Then([](HWND login) {
    EXPECT_FALSE(HasDeletedRecords());
    SetText(login, IDC_LOGIN_PASSWORD, L"pw");
    Click(login, IDOK);
  });
  driver.ThenOn(main, [](HWND dlg) { PressCtrlZ(ListOf(dlg)); });
  driver.ThenOn(main, [](HWND dlg) { RightClickRow(ListOf(dlg), 0); });
  driver.ThenOn(main, [](HWND dlg) {
    EXPECT_EQ((std::vector<CString>{L"甲"}), Names(ListOf(dlg)));
    EXPECT_EQ((std::vector<CString>{L"甲"}), StoredNames());
    ASSERT_FALSE(DialogDriver::PopupMenus().empty());
    EXPECT_TRUE(DialogDriver::MenuCommandGreyed(DialogDriver::PopupMenus().size() - 1, ID_UNDO_DELETE));
  });
  driver.ThenOn(main, [](HWND dlg) { CloseDialog(dlg); });
  RunVaultWindow(driver);
  EXPECT_EQ(1u, driver.Pending()) << "steps that did not run";
}

}  // namespace

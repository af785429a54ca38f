// Copying a user name or password from the list without opening its cell:
// Ctrl+C and Ctrl+B on the selected row and the record menu's entries, by
// real keys and through the pop-up hook. The clipboard gets the stored value
// while no window shows it; the line under the list names the record and
// counts down, and goes with the copy. The list menu's import and export.
#include "res/resource.h"
#include "ui/clipboard_guard.h"
#include "ui/clipboard_view.h"
#include "ui/copy_notice.h"
#include "ui/ui_texts.h"
#include "ui/vault_window_run.h"
#include "ui/vault_window_view.h"

#include <wtsapi32.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Bounds each wait in PumpUntil; the test that must outlast such a wait sets its clipboard delay
// to ten times this.
constexpr DWORD kPatienceMilliseconds = 30000;

// The user name and password begin and end with blanks, so a copy that trimmed them would differ
// from the stored value.
constexpr const wchar_t* kName = L"招商银行";
constexpr const wchar_t* kUserName = L" 用户 alice ";
constexpr const wchar_t* kPassword = L"  p@ss 竹影\t";

// ---- the window ---------------------------------------------------------------------

HWND NoticeOf(HWND dlg) { return ::GetDlgItem(dlg, IDC_COPY_NOTICE); }

// Reads the line's own style bit instead of IsWindowVisible, which would also be false whenever
// the dialog around it is hidden. The lock test asks while the login window is up.
bool NoticeShown(HWND dlg) {
  const HWND notice = NoticeOf(dlg);
  return notice && (::GetWindowLongW(notice, GWL_STYLE) & WS_VISIBLE);
}

// The seconds the line counts for a copy of `format`'s kind from the record
// `name`; -1 when the line says something else.
int NoticeSeconds(HWND dlg, const wchar_t* format, const wchar_t* name = kName) {
  // The number is found by trial: the whole text is rebuilt for 0 to 60 and compared, so a wrong
  // name or wording gives -1 just as a missing count does. A line counting 27 matches on the 28th
  // try. Counts above 60 are not recognised.
  const CString shown = WindowText(NoticeOf(dlg));
  for (int seconds = 0; seconds <= 60; ++seconds) {
    CString text;
    text.Format(format, name, seconds);
    if (text == shown) return seconds;
  }
  return -1;
}

// Runs what is queued, timers among it, until `done` holds or patience runs out.
bool PumpUntil(HWND dlg, const std::function<bool()>& done) {
  // The unsigned difference of two tick counts stays right when the counter wraps.
  const DWORD start = ::GetTickCount();
  while (!done()) {
    // The condition is tested before the time, so one that holds at the start succeeds without
    // pumping.
    if (::GetTickCount() - start > kPatienceMilliseconds) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    // The wait above ends on input or after 20 ms, so the loop neither spins nor sleeps through a
    // condition that changes without a message. The driver's timer is pumped here too; its
    // StepRunsOn check keeps steps for this dialog from starting inside the current one.
    PumpQueued(dlg);
  }
  return true;
}

// The focus goes to the list first because key presses reach the focused window.
void SelectRow(HWND dlg, int row) {
  const HWND list = ListOf(dlg);
  ::SetFocus(list);
  // The last argument is the mask: only the selected and focused bits are changed.
  ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// No window of the dialog shows `text`: no editor is open, and every cell
// of the list and every child's text is something else.
void ExpectNowhereInClear(HWND dlg, const CString& text) {
  EXPECT_EQ(nullptr, VisibleEditor(dlg));
  for (HWND child = ::GetWindow(dlg, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // A child fails if the text occurs anywhere in its own, which covers the line under the list;
    // a cell fails only when it equals the text.
    EXPECT_EQ(-1, WindowText(child).Find(text)) << ::GetDlgCtrlID(child);
  }
  const HWND list = ListOf(dlg);
  for (int row = 0; row < ListView_GetItemCount(list); ++row) {
    for (int column = 0; column < 3; ++column) EXPECT_NE(text, CellText(list, row, column));
  }
}

// A menu item as the pop-up hook saw it.
struct MenuItem {
  // For a separator NoteMenu stores 0, no text and not grayed, so an expected one can be written
  // as {0, L"", false}.
  UINT id;  // 0: a separator
  CString text;
  bool grayed;
  // Lets gtest compare whole vectors of items.
  bool operator==(const MenuItem& o) const { return id == o.id && text == o.text && grayed == o.grayed; }
};

// Found by gtest through the argument's namespace; a failed comparison then prints id, text and
// state instead of raw bytes.
void PrintTo(const MenuItem& item, std::ostream* out) {
  *out << '{' << item.id << ", ";
  PrintTo(item.text, out);
  *out << (item.grayed ? ", grayed}" : "}");
}

// One entry for each pop-up, in the order they opened. The fixture's constructor empties it, since
// it outlives a test.
std::vector<std::vector<MenuItem>> g_menus;
// The hook NoteMenu replaced. NoteMenu calls it without a check, so the driver must have installed
// its own before the fixture's constructor runs.
PopupMenuHook g_driverHook = nullptr;

// Notes each pop-up's items, then lets the driver answer it.
UINT NoteMenu(const PopupMenuRequest& request) {
  // The items are copied while the menu is open, because the tests look at them only after the
  // window has ended.
  std::vector<MenuItem> items;
  for (int i = 0; i < ::GetMenuItemCount(request.menu); ++i) {
    // Zeroed, so an item without text reads as an empty string; a text is cut at 63 characters.
    wchar_t text[64] = {};
    ::GetMenuStringW(request.menu, i, text, 64, MF_BYPOSITION);
    const UINT state = ::GetMenuState(request.menu, i, MF_BYPOSITION);
    const bool separator = (state & MF_SEPARATOR) != 0;
    items.push_back({separator ? 0u : ::GetMenuItemID(request.menu, i), text, !separator && (state & MF_GRAYED)});
  }
  g_menus.push_back(items);
  return g_driverHook(request);
}

// Sets up two records, so that row 0 is 甲 and row 1 the record whose values the tests copy, and a
// clipboard that already holds a foreign text.
class CopyFromListTest : public VaultWindowRun {
 protected:
  CopyFromListTest() {
    g_menus.clear();
    g_driverHook = AfxSetPopupMenuHook(NoteMenu);
    Store({{L"甲", L"a"}});
    EXPECT_GT(g_pStore->InsertRecord(kName, kUserName, kPassword), 0);
    // A known text from outside lets a test tell "nothing was copied" from "the clipboard was
    // emptied".
    CopyElsewhere(nullptr, L"earlier");
  }
  ~CopyFromListTest() override {
    // Runs before the base class is destroyed, so the driver's hook is back in place while the
    // driver still exists.
    AfxSetPopupMenuHook(g_driverHook);
    // The delay outlives the test, and some tests change it; setting 0 keeps their value from
    // reaching the next one.
    SetSecretClipboardDelay(0);
    // An empty text replaces whatever the test copied.
    CopyElsewhere(nullptr, L"");
  }
};

// ---- the keys -----------------------------------------------------------------------

struct KeyCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  WORD key;
  const wchar_t* copied;
  const wchar_t* notice;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class CopyKeyTest : public CopyFromListTest, public ::testing::WithParamInterface<KeyCase> {};

// The keys and the checks are separate steps. The driver starts a step from a timer message, which
// Windows delivers only when no other message waits, so queued keys are handled before the checks
// begin.
TEST_P(CopyKeyTest, CopiesTheStoredValueWithNothingShownAndSaysSo) {
  const KeyCase& c = GetParam();
  driver
      .Then([&](HWND dlg) {
        SelectRow(dlg, 1);
        PressKeys({VK_CONTROL, c.key});
      })
      .ThenOnSame([&](HWND dlg) {
        EXPECT_EQ(CString(c.copied), ReadClipboard().text);
        EXPECT_TRUE(ReadClipboard().privacyMarks);
        EXPECT_TRUE(IsSecretOnClipboardWatched());
        // The focus is still on the list, so copying opened no editor.
        EXPECT_EQ(::GetDlgItem(dlg, IDC_RECORD_LIST), ::GetFocus());
        ExpectNowhereInClear(dlg, c.copied);
        EXPECT_TRUE(NoticeShown(dlg));
        const int seconds = NoticeSeconds(dlg, c.notice);
        // A line with other wording gives -1 and fails here as well; its text is printed to show
        // why.
        EXPECT_GE(seconds, 1) << WindowText(NoticeOf(dlg));
        EXPECT_LE(seconds, 30);
        EXPECT_TRUE(DialogDriver::MessageBoxes().empty());
        CloseDialog(dlg);
      });
  RunWindow();
  // The window's end takes the copy off.
  EXPECT_TRUE(ClipboardEmpty());
}

INSTANTIATE_TEST_SUITE_P(Keys, CopyKeyTest,
                         ::testing::Values(KeyCase{"CtrlC_password", 'C', kPassword, kCopiedPasswordNotice},
                                           KeyCase{"CtrlB_user_name", 'B', kUserName, kCopiedUserNameNotice}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NothingCase {
  const char* name;
  // Runs in the same step as the keys, directly before them.
  std::function<void(HWND)> select;  // what is selected when the keys come
  std::vector<WORD> keys;
};

void PrintTo(const NothingCase& c, std::ostream* out) { *out << c.name; }

class CopyNothingTest : public CopyFromListTest, public ::testing::WithParamInterface<NothingCase> {};

TEST_P(CopyNothingTest, LeavesTheClipboardAsItWas) {
  const NothingCase& c = GetParam();
  driver
      .Then([&](HWND dlg) {
        c.select(dlg);
        PressKeys(c.keys);
      })
      .ThenOnSame([&](HWND dlg) {
        // The text the fixture put there must survive, which shows that the keys neither copied
        // nor cleared.
        EXPECT_EQ(CString(L"earlier"), ReadClipboard().text);
        EXPECT_FALSE(IsSecretOnClipboardWatched());
        EXPECT_FALSE(NoticeShown(dlg));
        CloseDialog(dlg);
      });
  RunWindow();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyNothingTest,
    ::testing::Values(NothingCase{"no_row_selected", [](HWND dlg) { ::SetFocus(ListOf(dlg)); }, {VK_CONTROL, 'C'}},
                      NothingCase{"new_record_row",
                                  [](HWND dlg) {
                                    // Adding opens an editor on a new row; Escape closes it and
                                    // leaves the row with its placeholder. With two stored records
                                    // that row has index 2 and the list counts three.
                                    Click(dlg, IDC_ADD_RECORD);
                                    PumpQueued(dlg);
                                    ::PostMessageW(VisibleEditor(dlg), WM_KEYDOWN, VK_ESCAPE, 0);
                                    // The Escape is posted, not sent, so that this pump passes it
                                    // through AfxPreTranslateMessage like a typed key.
                                    PumpQueued(dlg);
                                    // A failing ASSERT leaves only this lambda: the row is then
                                    // not selected, but the step goes on to press the keys.
                                    ASSERT_EQ(nullptr, VisibleEditor(dlg));
                                    ASSERT_EQ(3, ListView_GetItemCount(ListOf(dlg)));
                                    ASSERT_EQ(CString(kPlaceholders[0]), CellText(ListOf(dlg), 2, 0));
                                    SelectRow(dlg, 2);
                                  },
                                  {VK_CONTROL, 'B'}},
                      NothingCase{"shift_too", [](HWND dlg) { SelectRow(dlg, 1); }, {VK_CONTROL, VK_SHIFT, 'C'}},
                      NothingCase{"c_alone", [](HWND dlg) { SelectRow(dlg, 1); }, {'C'}}),
    [](const auto& info) { return std::string(info.param.name); });

// In an open cell Ctrl+C copies the cell's selection, as it always did, and
// the line tells of that copy too.
TEST_F(CopyFromListTest, InAnOpenCellCtrlCCopiesTheSelectionAndTheLineShows) {
  driver
      .Then([&](HWND dlg) {
        // Column 2 holds the password; a left click on it opens the cell's editor.
        const POINT cell = Centre(CellRect(ListOf(dlg), 1, 2));
        PostClick(ListOf(dlg), cell, false);
      })
      .ThenOnSame([&](HWND dlg) {
        const HWND editor = VisibleEditor(dlg);
        // The password starts with two blanks, so the selection from 2 up to 6 covers characters 2
        // to 5, which are "p@ss".
        ASSERT_NE(nullptr, editor);
        ::SendMessageW(editor, EM_SETSEL, 2, 6);
        PressKeys({VK_CONTROL, 'C'});
      })
      .ThenOnSame([&](HWND dlg) {
        EXPECT_EQ(CString(L"p@ss"), ReadClipboard().text);
        EXPECT_TRUE(ReadClipboard().privacyMarks);
        EXPECT_NE(nullptr, VisibleEditor(dlg));
        // Part of a password is announced with the same words as a whole one.
        EXPECT_GE(NoticeSeconds(dlg, kCopiedPasswordNotice), 1) << WindowText(NoticeOf(dlg));
        CloseDialog(dlg);
      });
  RunWindow();
}

// ---- the line -----------------------------------------------------------------------

TEST_F(CopyFromListTest, TheLineCountsDownThenGoesWithTheCopy) {
  // Four seconds keep the test short and still leave several numbers to see, from 4 down to 1.
  SetSecretClipboardDelay(4000);
  std::vector<int> seen;
  driver
      .Then([&](HWND dlg) {
        SelectRow(dlg, 1);
        PressKeys({VK_CONTROL, 'C'});
      })
      .ThenOnSame([&](HWND dlg) {
        // Measured while the line is shown, so this is the list at its shorter height.
        const RECT full = WindowRect(ListOf(dlg));
        ASSERT_TRUE(NoticeShown(dlg));
        EXPECT_TRUE(PumpUntil(dlg, [&] {
          if (!NoticeShown(dlg)) return true;
          const int seconds = NoticeSeconds(dlg, kCopiedPasswordNotice);
          // Only changes are noted: readings of 4, 4, 3, 3, 2 become 4, 3, 2. An unexpected text
          // would enter as -1 and fail the range check below.
          if (seen.empty() || seen.back() != seconds) seen.push_back(seconds);
          return false;
        }));
        // Checked as soon as the line has gone: the copy must not outlast it.
        EXPECT_TRUE(ClipboardEmpty());
        EXPECT_FALSE(IsSecretOnClipboardWatched());
        EXPECT_EQ(CString(), WindowText(NoticeOf(dlg)));
        // The list has its strip back.
        EXPECT_GT(WindowRect(ListOf(dlg)).bottom, full.bottom);
        CloseDialog(dlg);
      });
  RunWindow();
  ASSERT_GE(seen.size(), 2u) << "the line did not count";
  // Neighbours already differ, so requiring each number to be smaller than the one before rules
  // out a count that goes back up.
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_GE(seen[i], 1);
    EXPECT_LE(seen[i], 4);
    if (i > 0) {
      EXPECT_LT(seen[i], seen[i - 1]);
    }
  }
}

TEST_F(CopyFromListTest, TheLineGoesWhenSomethingElseIsCopied) {
  // Longer than the test waits: only the other copy can end the line.
  SetSecretClipboardDelay(10 * kPatienceMilliseconds);
  // With a delay of 300 seconds the count may be above what NoticeSeconds recognises, so these
  // steps ask only whether the line is shown.
  driver
      .Then([&](HWND dlg) {
        SelectRow(dlg, 1);
        PressKeys({VK_CONTROL, 'B'});
      })
      .ThenOnSame([&](HWND dlg) {
        ASSERT_TRUE(NoticeShown(dlg));
        CopyElsewhere(nullptr, L"something else");
        EXPECT_TRUE(PumpUntil(dlg, [&] { return !NoticeShown(dlg); }));
        EXPECT_EQ(CString(L"something else"), ReadClipboard().text);
        CloseDialog(dlg);
      });
  RunWindow();
  // Asked again after the window has ended: its end must clear only its own copy, not another
  // program's.
  EXPECT_EQ(CString(L"something else"), ReadClipboard().text);
}

TEST_F(CopyFromListTest, TheLockTakesTheCopyAndTheLineAway) {
  // Filled in by the first step. ThenOn keeps a reference and reads it when its step comes up, so
  // null is fine while the steps are being queued.
  HWND main = nullptr;
  driver
      .Then([&](HWND dlg) {
        main = dlg;
        SelectRow(dlg, 1);
        PressKeys({VK_CONTROL, 'C'});
      })
      .ThenOnSame([&](HWND dlg) {
        ASSERT_TRUE(NoticeShown(dlg));
        ::SendMessageW(dlg, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
      })
      .Then([&](HWND login) {
        // Confirms that the new dialog is the login before anything is typed into it.
        ASSERT_NE(nullptr, ::GetDlgItem(login, IDC_LOGIN_PASSWORD));
        EXPECT_TRUE(ClipboardEmpty());
        // The line belongs to the main window, though it is the login's queue that is pumped.
        EXPECT_TRUE(PumpUntil(login, [&] { return !NoticeShown(main); }));
        SetText(login, IDC_LOGIN_PASSWORD, L"pw");
        Click(login, IDOK);
      })
      .ThenOn(main, [&](HWND dlg) {
        EXPECT_TRUE(::IsWindowVisible(dlg));
        EXPECT_FALSE(NoticeShown(dlg));
        CloseDialog(dlg);
      });
  RunWindow();
}

// The line fits below the list, inside the window, with the longest name
// it quotes whole, at the system DPI (and again at 150 %).
TEST_F(CopyFromListTest, ScaledTheLineStandsBelowTheListAndItsTextFits) {
  // A full-width character repeated to the limit gives a wide line for the name length allowed.
  const std::wstring longest(kMaxNoticeNameLength, L'竹');
  // Inserted before the window runs, so the list loads it as row 2.
  ASSERT_GT(g_pStore->InsertRecord(longest.c_str(), L"u", L"p"), 0);
  driver
      .Then([&](HWND dlg) {
        SelectRow(dlg, 2);
        PressKeys({VK_CONTROL, 'B'});
      })
      .ThenOnSame([&](HWND dlg) {
        ASSERT_TRUE(NoticeShown(dlg));
        const HWND notice = NoticeOf(dlg);
        // Compared with the full name, so a shortened one fails here before anything is measured.
        EXPECT_GE(NoticeSeconds(dlg, kCopiedUserNameNotice, longest.c_str()), 1) << WindowText(notice);
        const RECT line = WindowRect(notice);
        const RECT list = WindowRect(ListOf(dlg));
        // The client area is mapped to screen coordinates so that it can be compared with the
        // window rectangles.
        RECT client{};
        ::GetClientRect(dlg, &client);
        ::MapWindowPoints(dlg, nullptr, reinterpret_cast<POINT*>(&client), 2);
        EXPECT_EQ(list.left, line.left);
        EXPECT_EQ(list.right, line.right);
        EXPECT_GT(line.top, list.bottom);
        EXPECT_LE(line.bottom, client.bottom);
        // The whole text in the line's font.
        const HDC dc = ::GetDC(notice);
        // A fresh device context holds the system font; without the control's own font the
        // measured size would be that of different letters.
        const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(notice, WM_GETFONT, 0, 0)));
        const CString text = WindowText(notice);
        // DT_CALCRECT draws nothing and stores the needed size here. Starting from zero, right and
        // bottom are simply the width and height.
        RECT needed{0, 0, 0, 0};
        ::DrawTextW(dc, text, text.GetLength(), &needed, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        ::SelectObject(dc, old);
        ::ReleaseDC(notice, dc);
        EXPECT_LE(needed.right, line.right - line.left);
        EXPECT_LE(needed.bottom, line.bottom - line.top);
        CloseDialog(dlg);
      });
  RunWindow();
}

// ---- the menus ----------------------------------------------------------------------

struct MenuCase {
  const char* name;
  UINT command;
  const wchar_t* copied;
  const wchar_t* notice;
};

void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }

class RecordMenuCopyTest : public CopyFromListTest, public ::testing::WithParamInterface<MenuCase> {};

// No row is selected beforehand, so the copied value must come from the record under the right
// click.
TEST_P(RecordMenuCopyTest, CopiesFromTheRightClickedRecord) {
  const MenuCase& c = GetParam();
  // Queued before the window runs, because the pop-up hook takes its answer the moment the menu
  // opens.
  driver.Choose({c.command});
  driver.Then([&](HWND dlg) { PostClick(ListOf(dlg), Centre(CellRect(ListOf(dlg), 1, 0)), true); })
      .ThenOnSame([&](HWND dlg) {
        EXPECT_EQ(CString(c.copied), ReadClipboard().text);
        ExpectNowhereInClear(dlg, c.copied);
        EXPECT_GE(NoticeSeconds(dlg, c.notice), 1) << WindowText(NoticeOf(dlg));
        CloseDialog(dlg);
      });
  RunWindow();
  ASSERT_EQ(1u, g_menus.size());
  const std::vector<MenuItem>& items = g_menus[0];
  // Guards the range of items 1 to 3 taken below; further items may follow them.
  ASSERT_GE(items.size(), 4u);
  // 删除 first, as designed; the copies below it after a separator.
  EXPECT_EQ(static_cast<UINT>(ID_DELETE_RECORD), items[0].id);
  EXPECT_EQ((std::vector<MenuItem>{{0, L"", false},
                                   {ID_COPY_USER_NAME, kCopyUserNameMenuText, false},
                                   {ID_COPY_PASSWORD, kCopyPasswordMenuText, false}}),
            std::vector<MenuItem>(items.begin() + 1, items.begin() + 4));
}

INSTANTIATE_TEST_SUITE_P(Entries, RecordMenuCopyTest,
                         ::testing::Values(MenuCase{"password", ID_COPY_PASSWORD, kPassword, kCopiedPasswordNotice},
                                           MenuCase{"user_name", ID_COPY_USER_NAME, kUserName, kCopiedUserNameNotice}),
                         [](const auto& info) { return std::string(info.param.name); });

// The list menu below the records: 新密码记录, then import and export.
void ExpectListMenu() {
  // A failing ASSERT ends only this helper; the test that called it continues.
  ASSERT_EQ(1u, g_menus.size());
  const std::vector<MenuItem>& items = g_menus[0];
  ASSERT_GE(items.size(), 4u);
  EXPECT_EQ(static_cast<UINT>(ID_NEW_RECORD), items[0].id);
  EXPECT_EQ(
      (std::vector<MenuItem>{
          {0, L"", false}, {ID_IMPORT_RECORDS, kImportMenuText, false}, {ID_EXPORT_RECORDS, kExportMenuText, false}}),
      std::vector<MenuItem>(items.begin() + 1, items.begin() + 4));
}

// Below the last row, where the list menu opens.
POINT BelowTheRows(HWND list) {
  // Needs at least one row, which the fixture's records provide.
  const RECT last = CellRect(list, ListView_GetItemCount(list) - 1, 0);
  // One row height below the last row: if that row spans 40 to 60, the click lands at 80.
  return {last.left + 10, last.bottom + (last.bottom - last.top)};
}

CString Wide(const std::string& text) { return Utf8ToWide(text.data(), static_cast<int>(text.size())); }

TEST_F(CopyFromListTest, TheListMenuImports) {
  const std::string file = dir.file("导入.csv");
  {
    FILE* out = _wfopen(Wide(file), L"wb");
    ASSERT_NE(nullptr, out);
    const std::string csv = "name,username,password\n邮箱,bob,pw1\n";
    std::fwrite(csv.data(), 1, csv.size(), out);
    std::fclose(out);
  }
  // Each answer waits in its own queue: the menu takes the command, the file dialog the path, the
  // message box the Yes.
  driver.Choose({ID_IMPORT_RECORDS}).ChooseFiles({Wide(file)}).Answer({IDYES});
  std::vector<CString> names;
  driver.Then([&](HWND dlg) { PostClick(ListOf(dlg), BelowTheRows(ListOf(dlg)), true); }).ThenOnSame([&](HWND dlg) {
    // Read before the window closes, to show that the open list was refreshed and not only the
    // store.
    names = Names(ListOf(dlg));
    CloseDialog(dlg);
  });
  RunWindow();
  ExpectListMenu();
  ASSERT_EQ(1u, DialogDriver::FileDialogs().size());
  // Importing must ask for a file to open, not for one to save.
  EXPECT_FALSE(DialogDriver::FileDialogs()[0].save);
  EXPECT_EQ((std::vector<CString>{L"甲", kName, L"邮箱"}), StoredNames());
  EXPECT_EQ((std::vector<CString>{L"甲", kName, L"邮箱"}), names);
}

TEST_F(CopyFromListTest, TheListMenuExports) {
  const std::string file = dir.file("导出.csv");
  driver.Choose({ID_EXPORT_RECORDS}).ChooseFiles({Wide(file)});
  HWND main = nullptr;
  driver
      .Then([&](HWND dlg) {
        // Remembered because the next step acts on another dialog, the one asking for the export
        // password.
        main = dlg;
        PostClick(ListOf(dlg), BelowTheRows(ListOf(dlg)), true);
      })
      .Then([&](HWND asked) {
        ASSERT_NE(nullptr, ::GetDlgItem(asked, IDC_EXPORT_PASSWORD));
        SetText(asked, IDC_EXPORT_PASSWORD, L"pw");
        Click(asked, IDOK);
      })
      .ThenOn(main, [&](HWND dlg) { CloseDialog(dlg); });
  RunWindow();
  ExpectListMenu();
  ASSERT_EQ(1u, DialogDriver::FileDialogs().size());
  EXPECT_TRUE(DialogDriver::FileDialogs()[0].save);
  FILE* in = _wfopen(Wide(file), L"rb");
  ASSERT_NE(nullptr, in);
  std::string bytes;
  char buffer[4096];
  // Reads in blocks until fread returns 0, so the file may be longer than the buffer.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, n);
  std::fclose(in);
  EXPECT_NE(std::string::npos, bytes.find("招商银行"));
  // Looks for the password without its outer blanks, so the check does not depend on how those are
  // written.
  EXPECT_NE(std::string::npos, bytes.find("p@ss 竹影"));
}

}  // namespace

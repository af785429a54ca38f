// The main window under the real mouse, at the system DPI: a press on a row
// that an edge of the list cuts off acts on that row, though the list
// scrolls it into view before it reports the click; a press whose focus
// change reloads the list acts on the record pressed; and a click in the
// empty space below the records opens the new-record row for typing. The
// Scaled suites run at 96 DPI with the other window tests, and again at
// 144 DPI.
#include "ui/dpi_scale.h"
#include "ui/ui_texts.h"
#include "ui/vault_window_run.h"
#include "ui/vault_window_view.h"

#include <algorithm>

namespace {

CString Numbered(const wchar_t* what, int i) {
  CString text;
  text.Format(L"%s %02d", what, i);
  return text;
}

RECT ClientRect(HWND window) {
  RECT rect{};
  ::GetClientRect(window, &rect);
  return rect;
}

int HeaderBottom(HWND list) {
  RECT header{};
  ::GetWindowRect(ListView_GetHeader(list), &header);
  ::MapWindowPoints(nullptr, list, reinterpret_cast<POINT*>(&header), 2);
  return header.bottom;
}

int RowHeight(HWND list) {
  const RECT row = CellRect(list, 0, 0);
  return row.bottom - row.top;
}

// The list scrolled so that `top` is its top row.
void ScrollToTop(HWND list, int top) {
  ListView_EnsureVisible(list, 0, FALSE);
  ListView_Scroll(list, 0, top * RowHeight(list));
  ASSERT_EQ(top, ListView_GetTopIndex(list));
}

// The middle of the part of cell (row, column) that shows between the header
// and the list's lower edge; fails when none of it shows.
POINT ShowingPart(HWND list, int row, int column) {
  const RECT cell = CellRect(list, row, column);
  const LONG top = std::max<LONG>(cell.top, HeaderBottom(list));
  const LONG bottom = std::min<LONG>(cell.bottom, ClientRect(list).bottom);
  EXPECT_LT(top, bottom) << "row " << row << " does not show";
  return {(cell.left + cell.right) / 2, (top + bottom) / 2};
}

class PointerTest : public VaultWindowRun {
 protected:
  // Records whose names, user names and passwords all differ from row to row.
  void StoreNumbered(int count) {
    CloseStore();
    g_pStore = new CPasswordStore(g_strDbPath, L"pw");
    ASSERT_TRUE(g_pStore->WriteMarker());
    for (int i = 0; i < count; ++i) {
      ASSERT_GT(g_pStore->InsertRecord(Numbered(L"记录", i), Numbered(L"用户", i), Numbered(L"密码", i)), 0);
    }
  }
};

// ---- a row cut off by an edge -----------------------------------------------------------

enum class Edge {
  kBottom,            // row 7, cut off by the list's lower edge
  kTop,               // the row above the top one, showing between the header and it
  kNewRowAtTheBottom  // the new-record row, cut off by the lower edge
};

struct CutOffCase {
  const char* name;
  Edge edge;
  int column;
};

void PrintTo(const CutOffCase& c, std::ostream* out) { *out << c.name; }

class ScaledCutOffRowTest : public PointerTest, public ::testing::WithParamInterface<CutOffCase> {};

TEST_P(ScaledCutOffRowTest, APressOpensTheCellUnderThePointer) {
  const CutOffCase& c = GetParam();
  constexpr int kRecords = 14;
  StoreNumbered(kRecords);
  const bool newRow = c.edge == Edge::kNewRowAtTheBottom;
  int row = -1;  // the row pressed
  driver
      .Then([&](HWND dlg) {
        if (newRow) Click(dlg, IDC_ADD_RECORD);  // and its name opens
      })
      .ThenOnSame([&](HWND) {
        if (newRow) PressKeys({VK_ESCAPE});
      })
      .ThenOnSame([&](HWND dlg) {
        HWND list = ListOf(dlg);
        ASSERT_EQ(-1, ListView_GetNextItem(list, -1, LVNI_SELECTED));
        const int perPage = ListView_GetCountPerPage(list);
        switch (c.edge) {
          case Edge::kBottom:
            row = perPage;
            ScrollToTop(list, 0);
            break;
          case Edge::kTop:
            row = 4;
            ScrollToTop(list, row + 1);
            break;
          case Edge::kNewRowAtTheBottom:
            row = kRecords;
            ScrollToTop(list, row - perPage);
            break;
        }
        // Cut off, not whole.
        const RECT cell = CellRect(list, row, c.column);
        ASSERT_TRUE(cell.top < HeaderBottom(list) || cell.bottom > ClientRect(list).bottom);
        MouseClick(list, ShowingPart(list, row, c.column));
      })
      .ThenOnSame([&](HWND dlg) {
        HWND list = ListOf(dlg);
        HWND editor = VisibleEditor(dlg);
        ASSERT_NE(nullptr, editor);
        EXPECT_EQ(editor, ::GetFocus());
        // The stored value of the row pressed, the row now in view under the editor.
        const CString shown[] = {Numbered(L"记录", row), Numbered(L"用户", row), Numbered(L"密码", row)};
        EXPECT_EQ(newRow ? CString(kPlaceholders[c.column]) : shown[c.column], WindowText(editor));
        const RECT cell = CellRect(list, row, c.column);
        const RECT edit = EditorRectInList(editor, list);
        EXPECT_EQ(cell.top, edit.top);
        EXPECT_EQ(cell.bottom, edit.bottom);
        EXPECT_LT(cell.left, edit.left);
        EXPECT_LE(edit.left, cell.left + 2);
        EXPECT_GE(cell.top, HeaderBottom(list));
        EXPECT_LE(cell.bottom, ClientRect(list).bottom);
        CloseDialog(dlg);
      });
  RunWindow();
  EXPECT_TRUE(DialogDriver::MessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Edges, ScaledCutOffRowTest,
    ::testing::Values(CutOffCase{"BottomName", Edge::kBottom, 0}, CutOffCase{"BottomUserName", Edge::kBottom, 1},
                      CutOffCase{"BottomPassword", Edge::kBottom, 2}, CutOffCase{"TopName", Edge::kTop, 0},
                      CutOffCase{"TopUserName", Edge::kTop, 1}, CutOffCase{"TopPassword", Edge::kTop, 2},
                      CutOffCase{"NewRowName", Edge::kNewRowAtTheBottom, 0},
                      CutOffCase{"NewRowUserName", Edge::kNewRowAtTheBottom, 1},
                      CutOffCase{"NewRowPassword", Edge::kNewRowAtTheBottom, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A right-click on a cut-off row offers the menu of that row, and the delete
// command acts on it.
struct RightCutOffCase {
  const char* name;
  Edge edge;
  UINT menuCommand;  // 0: no menu
};

void PrintTo(const RightCutOffCase& c, std::ostream* out) { *out << c.name; }

class ScaledRightClickCutOffRowTest : public PointerTest, public ::testing::WithParamInterface<RightCutOffCase> {};

TEST_P(ScaledRightClickCutOffRowTest, OffersTheMenuOfTheRowUnderThePointer) {
  const RightCutOffCase& c = GetParam();
  constexpr int kRecords = 14;
  StoreNumbered(kRecords);
  const bool newRow = c.edge == Edge::kNewRowAtTheBottom;
  driver.Choose({ID_DELETE_RECORD}).Answer({IDNO});
  int row = -1;
  driver
      .Then([&](HWND dlg) {
        if (newRow) Click(dlg, IDC_ADD_RECORD);
      })
      .ThenOnSame([&](HWND) {
        if (newRow) PressKeys({VK_ESCAPE});
      })
      .ThenOnSame([&](HWND dlg) {
        HWND list = ListOf(dlg);
        const int perPage = ListView_GetCountPerPage(list);
        row = c.edge == Edge::kBottom ? perPage : c.edge == Edge::kTop ? 4 : kRecords;
        ScrollToTop(list, c.edge == Edge::kBottom ? 0 : c.edge == Edge::kTop ? row + 1 : row - perPage);
        MouseClick(list, ShowingPart(list, row, 1), true);
      })
      .ThenOnSame([&](HWND dlg) { CloseDialog(dlg); });
  RunWindow();
  const auto& menus = DialogDriver::PopupMenus();
  if (c.menuCommand == 0) {
    EXPECT_TRUE(menus.empty());
    EXPECT_TRUE(DialogDriver::MessageBoxes().empty());
    return;
  }
  ASSERT_EQ(1u, menus.size());
  EXPECT_EQ(c.menuCommand, menus[0].firstCommand);
  ASSERT_EQ(1u, DialogDriver::MessageBoxes().size());
  CString question;
  question.Format(kDeleteQuestion, Numbered(L"记录", row).GetString());
  EXPECT_EQ(question, DialogDriver::MessageBoxes()[0].text);
}

INSTANTIATE_TEST_SUITE_P(Edges, ScaledRightClickCutOffRowTest,
                         ::testing::Values(RightCutOffCase{"Bottom", Edge::kBottom, ID_DELETE_RECORD},
                                           RightCutOffCase{"Top", Edge::kTop, ID_DELETE_RECORD},
                                           RightCutOffCase{"NewRow", Edge::kNewRowAtTheBottom, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- below the records -------------------------------------------------------------------

struct BelowCase {
  const char* name;
  int records;
  bool newRowFirst;  // button 1005 pressed (and the editor it opens left) first
  bool stripBelow;   // where a row appended now would stand; otherwise well below that
  int column;        // the column clicked
  int editColumn;    // the new row's cell that opens
};

void PrintTo(const BelowCase& c, std::ostream* out) { *out << c.name; }

class ScaledClickBelowTest : public PointerTest, public ::testing::WithParamInterface<BelowCase> {};

TEST_P(ScaledClickBelowTest, OpensTheNewRowForTyping) {
  const BelowCase& c = GetParam();
  StoreNumbered(c.records);
  driver
      .Then([&](HWND dlg) {
        if (c.newRowFirst) Click(dlg, IDC_ADD_RECORD);
      })
      .ThenOnSame([&](HWND) {
        if (c.newRowFirst) PressKeys({VK_ESCAPE});
      })
      .ThenOnSame([&](HWND dlg) {
        HWND list = ListOf(dlg);
        const int count = ListView_GetItemCount(list);
        if (count > 0) ListView_EnsureVisible(list, count - 1, FALSE);
        const int lastBottom = count > 0 ? CellRect(list, count - 1, 0).bottom : HeaderBottom(list);
        const int width = ListView_GetColumnWidth(list, 0);
        // A row is 33 pixels high at 96 DPI, grid line included.
        const int y = lastBottom + ScaleToSystemDpi(c.stripBelow ? 4 : 80);
        const POINT point{c.column * width + width / 2, y};
        ASSERT_LT(y, ClientRect(list).bottom);
        MouseClick(list, point);
      })
      .ThenOnSame([&](HWND dlg) {
        HWND list = ListOf(dlg);
        const int count = ListView_GetItemCount(list);
        ASSERT_EQ(c.records + 1, count);
        HWND editor = VisibleEditor(dlg);
        ASSERT_NE(nullptr, editor);
        EXPECT_EQ(editor, ::GetFocus());
        EXPECT_EQ(CString(kPlaceholders[c.editColumn]), WindowText(editor));
        const RECT cell = CellRect(list, count - 1, c.editColumn);
        const RECT edit = EditorRectInList(editor, list);
        EXPECT_EQ(cell.top, edit.top);
        EXPECT_LT(cell.left, edit.left);
        EXPECT_LE(edit.left, cell.left + 2);
        EXPECT_LE(cell.bottom, ClientRect(list).bottom);
        // Typing goes into it.
        TypeText(L"新记录");
      })
      .ThenOnSame([&](HWND dlg) {
        HWND editor = VisibleEditor(dlg);
        ASSERT_NE(nullptr, editor);
        EXPECT_EQ(CString(L"新记录"), WindowText(editor));
        PressKeys({VK_ESCAPE});
      })
      .ThenOnSame([&](HWND dlg) { CloseDialog(dlg); });
  RunWindow();
  EXPECT_TRUE(DialogDriver::MessageBoxes().empty());
  EXPECT_EQ(static_cast<std::size_t>(c.records), StoredNames().size());
}

INSTANTIATE_TEST_SUITE_P(Points, ScaledClickBelowTest,
                         ::testing::Values(BelowCase{"EmptyVaultWellBelow", 0, false, false, 1, 0},
                                           BelowCase{"EmptyVaultWhereTheNewRowComes", 0, false, true, 2, 2},
                                           BelowCase{"FewRecordsWellBelow", 3, false, false, 2, 0},
                                           BelowCase{"FewRecordsWellBelowTheNewRow", 3, true, false, 1, 0},
                                           BelowCase{"FullVaultBelowTheLastRecord", 14, false, true, 0, 0},
                                           BelowCase{"FullVaultBelowTheLastRecordsPassword", 14, false, true, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the new-record row's other cells -----------------------------------------------------

// The new-record row opened on one cell and typed into; then a press on
// another of its cells. The press's focus change stores the typed text, and
// with it the row becomes a record: the click acts on that record.
struct NewRowCellCase {
  const char* name;
  int typedColumn;
  int pressedColumn;
  bool right;
};

void PrintTo(const NewRowCellCase& c, std::ostream* out) { *out << c.name; }

class ScaledNewRowCellTest : public PointerTest, public ::testing::WithParamInterface<NewRowCellCase> {};

TEST_P(ScaledNewRowCellTest, APressOnAnotherCellActsOnTheRecordJustStored) {
  const NewRowCellCase& c = GetParam();
  constexpr int kRecords = 3;
  StoreNumbered(kRecords);
  const CString typed = c.typedColumn == 0 ? CString(L"新记录") : CString(L"typed value");
  driver.Choose({0});
  driver
      .Then([&](HWND dlg) {
        HWND list = ListOf(dlg);
        const int width = ListView_GetColumnWidth(list, 0);
        const POINT strip{c.typedColumn * width + width / 2,
                          static_cast<LONG>(CellRect(list, kRecords - 1, 0).bottom + ScaleToSystemDpi(4))};
        MouseClick(list, strip);
      })
      .ThenOnSame([&](HWND dlg) {
        HWND editor = VisibleEditor(dlg);
        ASSERT_NE(nullptr, editor);
        ASSERT_EQ(CString(kPlaceholders[c.typedColumn]), WindowText(editor));
        TypeText(typed.GetString());
      })
      .ThenOnSame([&](HWND dlg) {
        HWND list = ListOf(dlg);
        MouseClick(list, ShowingPart(list, kRecords, c.pressedColumn), c.right);
      })
      .ThenOnSame([&](HWND dlg) {
        HWND list = ListOf(dlg);
        ASSERT_EQ(kRecords, ListView_GetItemCount(list) - 1);
        HWND editor = VisibleEditor(dlg);
        if (c.right) {
          EXPECT_EQ(nullptr, editor);
        } else {
          ASSERT_NE(nullptr, editor);
          EXPECT_EQ(editor, ::GetFocus());
          EXPECT_EQ(CellRect(list, kRecords, c.pressedColumn).top, EditorRectInList(editor, list).top);
          // A name shows as the list has it; a user name or password as stored: empty.
          const CString shown = WindowText(editor);
          if (c.pressedColumn == 0) {
            EXPECT_EQ(CellText(list, kRecords, 0), shown);
            if (c.typedColumn == 0) {
              EXPECT_EQ(typed, shown);
            } else {
              EXPECT_EQ(0, shown.Find(L"随机的密码名称")) << "the name a record begun elsewhere gets";
            }
          } else {
            EXPECT_EQ(CString(), shown);
          }
          PressKeys({VK_ESCAPE});
        }
      })
      .ThenOnSame([&](HWND dlg) { CloseDialog(dlg); });
  RunWindow();
  // The typed text was stored as a new record.
  ASSERT_EQ(static_cast<std::size_t>(kRecords + 1), StoredNames().size());
  const auto& menus = DialogDriver::PopupMenus();
  if (c.right) {
    ASSERT_EQ(1u, menus.size());
    EXPECT_EQ(static_cast<UINT>(ID_DELETE_RECORD), menus[0].firstCommand);
  } else {
    EXPECT_TRUE(menus.empty());
  }
  EXPECT_TRUE(DialogDriver::MessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Cells, ScaledNewRowCellTest,
                         ::testing::Values(NewRowCellCase{"NameThenUserName", 0, 1, false},
                                           NewRowCellCase{"NameThenPassword", 0, 2, false},
                                           NewRowCellCase{"UserNameThenName", 1, 0, false},
                                           NewRowCellCase{"PasswordThenUserName", 2, 1, false},
                                           NewRowCellCase{"NameThenRightClick", 0, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A press that takes the focus from an editor whose commit deletes its
// record (a cleared name, answered Yes): the list is reloaded before the
// editor opens, and it opens on the record pressed, wherever it now stands.
TEST_F(PointerTest, APressWhoseFocusChangeDeletesARecordOpensTheRecordPressed) {
  StoreNumbered(5);
  driver.Answer({IDYES});
  driver
      .Then([](HWND dlg) {
        HWND list = ListOf(dlg);
        MouseClick(list, ShowingPart(list, 1, 0));
      })
      .ThenOnSame([](HWND dlg) {
        HWND editor = VisibleEditor(dlg);
        ASSERT_NE(nullptr, editor);
        ASSERT_EQ(Numbered(L"记录", 1), WindowText(editor));
        ::SetWindowTextW(editor, L"");
        HWND list = ListOf(dlg);
        MouseClick(list, ShowingPart(list, 3, 2));
      })
      .ThenOnSame([](HWND dlg) {
        HWND list = ListOf(dlg);
        ASSERT_EQ(4, ListView_GetItemCount(list));
        HWND editor = VisibleEditor(dlg);
        ASSERT_NE(nullptr, editor);
        EXPECT_EQ(Numbered(L"密码", 3), WindowText(editor));
        EXPECT_EQ(CellRect(list, 2, 2).top, EditorRectInList(editor, list).top);
        CloseDialog(dlg);
      });
  RunWindow();
  ASSERT_EQ(1u, DialogDriver::MessageBoxes().size());
  CString question;
  question.Format(kDeleteQuestion, Numbered(L"记录", 1).GetString());
  EXPECT_EQ(question, DialogDriver::MessageBoxes()[0].text);
}

}  // namespace

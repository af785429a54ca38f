// The main window's size: the design's is the smallest; the list, its name
// column and the search field take what the window grows by, the buttons
// stay; an open cell editor follows its cell; the place, size and maximized
// state are kept across a start in a registry key of the test's own. The
// suites named Scaled... run at 96 DPI with the other window tests and
// again at 144 DPI.
#include "ui/dpi_scale.h"
#include "ui/vault_window_run.h"
#include "ui/vault_window_view.h"
#include "ui/window_placement.h"

#include <cstdlib>

namespace {

SIZE ClientSize(HWND window) {
  RECT rect{};
  ::GetClientRect(window, &rect);
  return {rect.right, rect.bottom};
}

// A child's rectangle in the dialog's client coordinates.
RECT ChildRect(HWND dialog, int id) {
  RECT rect = WindowRect(::GetDlgItem(dialog, id));
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void ExpectRect(const RECT& expected, const RECT& actual, const char* what) {
  EXPECT_EQ(expected.left, actual.left) << what;
  EXPECT_EQ(expected.top, actual.top) << what;
  EXPECT_EQ(expected.right, actual.right) << what;
  EXPECT_EQ(expected.bottom, actual.bottom) << what;
}

RECT Grown(RECT rect, int dx, int dy) {
  rect.right += dx;
  rect.bottom += dy;
  return rect;
}

// What the design shows, noted as the window opens.
struct Design {
  RECT window;
  SIZE client;
  RECT list;
  RECT search;
  RECT buttons[3];
};

constexpr int kButtons[3] = {IDC_CHANGE_LOGIN_PASSWORD, IDC_ADD_RECORD, IDC_ABOUT};

Design NoteDesign(HWND dlg) {
  Design design{WindowRect(dlg), ClientSize(dlg), ChildRect(dlg, IDC_RECORD_LIST), ChildRect(dlg, IDC_SEARCH), {}};
  for (int i = 0; i < 3; ++i) design.buttons[i] = ChildRect(dlg, kButtons[i]);
  return design;
}

// The parts stand as the design puts them, grown by what the client area
// grew by.
void ExpectLaidOut(HWND dlg, const Design& design) {
  const SIZE client = ClientSize(dlg);
  const int dx = client.cx - design.client.cx;
  const int dy = client.cy - design.client.cy;
  HWND list = ListOf(dlg);
  ExpectRect(Grown(design.list, dx, dy), ChildRect(dlg, IDC_RECORD_LIST), "list");
  ExpectRect(Grown(design.search, dx, 0), ChildRect(dlg, IDC_SEARCH), "search field");
  for (int i = 0; i < 3; ++i) ExpectRect(design.buttons[i], ChildRect(dlg, kButtons[i]), "button");
  EXPECT_EQ(AtTestDpi(120) + dx, ListView_GetColumnWidth(list, 0));
  EXPECT_EQ(AtTestDpi(120), ListView_GetColumnWidth(list, 1));
  EXPECT_EQ(AtTestDpi(120), ListView_GetColumnWidth(list, 2));
}

// ---- resizing ----------------------------------------------------------------

// Growth that fits a 1024 × 768 screen at 150 % too.
struct ResizeCase {
  const char* name;
  int dx;  // at 96 DPI; 0, 0: maximized
  int dy;
};

void PrintTo(const ResizeCase& c, std::ostream* out) { *out << c.name; }

class ScaledResizeTest : public VaultWindowRun, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ScaledResizeTest, ListNameColumnAndSearchFieldTakeTheGrowthAndGiveItBack) {
  const ResizeCase& c = GetParam();
  ASSERT_EQ(TestDpi(), SystemDpi());
  Store({{L"工商银行网上银行", L"alice@example.com"}, {L"乙", L"b"}});
  Design design{};
  driver
      .Then([&](HWND dlg) {
        design = NoteDesign(dlg);
        // The design's size is the smallest.
        MINMAXINFO limits{};
        ::SendMessageW(dlg, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        EXPECT_EQ(design.window.right - design.window.left, limits.ptMinTrackSize.x);
        EXPECT_EQ(design.window.bottom - design.window.top, limits.ptMinTrackSize.y);
        if (c.dx == 0 && c.dy == 0) {
          ::ShowWindow(dlg, SW_MAXIMIZE);
          EXPECT_TRUE(::IsZoomed(dlg));
        } else {
          const RECT& w = design.window;
          ::SetWindowPos(dlg, nullptr, 0, 0, w.right - w.left + AtTestDpi(c.dx), w.bottom - w.top + AtTestDpi(c.dy),
                         SWP_NOMOVE | SWP_NOZORDER);
        }
      })
      .ThenOnSame([&](HWND dlg) {
        const SIZE client = ClientSize(dlg);
        if (c.dx == 0 && c.dy == 0) {
          EXPECT_LT(design.client.cx, client.cx);
          EXPECT_LT(design.client.cy, client.cy);
        } else {
          EXPECT_EQ(design.client.cx + AtTestDpi(c.dx), client.cx);
          EXPECT_EQ(design.client.cy + AtTestDpi(c.dy), client.cy);
        }
        ExpectLaidOut(dlg, design);
        // Back to the design's size: everything as it was.
        if (c.dx == 0 && c.dy == 0) {
          ::ShowWindow(dlg, SW_RESTORE);
        } else {
          const RECT& w = design.window;
          ::SetWindowPos(dlg, nullptr, 0, 0, w.right - w.left, w.bottom - w.top, SWP_NOMOVE | SWP_NOZORDER);
        }
      })
      .ThenOnSame([&](HWND dlg) {
        ExpectRect(design.window, WindowRect(dlg), "window");
        ExpectLaidOut(dlg, design);
        CloseDialog(dlg);
      });
  RunWindow();
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScaledResizeTest,
                         ::testing::Values(ResizeCase{"Wider", 120, 0}, ResizeCase{"Taller", 0, 80},
                                           ResizeCase{"Both", 100, 60}, ResizeCase{"Maximized", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// An editor open over a cell while the window grows stays over that cell.
class ScaledResizeEditorTest : public VaultWindowRun, public ::testing::WithParamInterface<int> {};

TEST_P(ScaledResizeEditorTest, OpenEditorFollowsItsCell) {
  const int column = GetParam();
  Store({{L"工商银行网上银行", L"alice@example.com"}, {L"乙", L"b"}});
  RECT window{};
  CString text;
  driver
      .Then([&](HWND dlg) {
        window = WindowRect(dlg);
        PostClick(ListOf(dlg), Centre(CellRect(ListOf(dlg), 1, column)), false);
      })
      .ThenOnSame([&](HWND dlg) {
        HWND editor = VisibleEditor(dlg);
        ASSERT_NE(nullptr, editor);
        text = WindowText(editor);
        ::SetWindowPos(dlg, nullptr, 0, 0, window.right - window.left + AtTestDpi(120),
                       window.bottom - window.top + AtTestDpi(40), SWP_NOMOVE | SWP_NOZORDER);
        ASSERT_EQ(editor, VisibleEditor(dlg));
        HWND list = ListOf(dlg);
        const RECT cell = CellRect(list, 1, column);
        const RECT edit = EditorRectInList(editor, list);
        EXPECT_EQ(cell.left + AtTestDpi(1), edit.left);
        EXPECT_EQ(edit.left + ListView_GetColumnWidth(list, column), edit.right);
        EXPECT_EQ(cell.top, edit.top);
        EXPECT_EQ(cell.bottom, edit.bottom);
        EXPECT_EQ(text, WindowText(editor));  // the text typed so far stays
        ::PostMessageW(editor, WM_KEYDOWN, VK_ESCAPE, 1);
      })
      .ThenOnSame([&](HWND dlg) { CloseDialog(dlg); });
  RunWindow();
}

INSTANTIATE_TEST_SUITE_P(Columns, ScaledResizeEditorTest, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return "Column" + std::to_string(info.param); });

// ---- the placement kept ------------------------------------------------------

constexpr const wchar_t* kTestRoot = L"Software\\zarvik-tests";
constexpr const wchar_t* kTestKey = L"Software\\zarvik-tests\\placement";

class WindowPlacementTest : public VaultWindowRun {
 protected:
  WindowPlacementTest() {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kTestRoot);
    Store({{L"甲", L"a"}});
  }
  ~WindowPlacementTest() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, kTestRoot); }

  // Runs the window keeping its placement in the test's key.
  void Run() {
    RunVaultWindow(driver, kTestKey);
    EXPECT_EQ(1u, driver.Pending()) << "steps that did not run";
  }

  // Where the window opens with nothing kept: the design's centred start.
  RECT DesignStart() {
    RECT rect{};
    driver.Then([&](HWND dlg) {
      rect = WindowRect(dlg);
      CloseDialog(dlg);
    });
    RunVaultWindow(driver);
    return rect;
  }
};

TEST_F(WindowPlacementTest, PlaceAndSizeAreKeptAcrossAStart) {
  const RECT design = DesignStart();
  const RECT moved{40, 30, 40 + design.right - design.left + AtTestDpi(150),
                   30 + design.bottom - design.top + AtTestDpi(100)};
  Design first{};
  driver.Then([&](HWND dlg) {
    first = NoteDesign(dlg);
    ::MoveWindow(dlg, moved.left, moved.top, moved.right - moved.left, moved.bottom - moved.top, TRUE);
    CloseDialog(dlg);
  });
  Run();
  ASSERT_EQ(ERROR_SUCCESS,
            ::RegGetValueW(HKEY_CURRENT_USER, kTestKey, kPlacementValue, RRF_RT_REG_BINARY, nullptr, nullptr, nullptr));
  driver.Then([&](HWND dlg) { ExpectRect(moved, WindowRect(dlg), "window at the start"); }).ThenOnSame([&](HWND dlg) {
    ExpectRect(moved, WindowRect(dlg), "window once shown");
    EXPECT_FALSE(::IsZoomed(dlg));
    ExpectLaidOut(dlg, first);
    CloseDialog(dlg);
  });
  Run();
}

TEST_F(WindowPlacementTest, MaximizedIsKeptAndRestoresToTheNormalPlace) {
  const RECT design = DesignStart();
  driver.Then([&](HWND dlg) {
    ::ShowWindow(dlg, SW_MAXIMIZE);
    CloseDialog(dlg);
  });
  Run();
  driver.Then([&](HWND dlg) { EXPECT_TRUE(::IsZoomed(dlg)); }).ThenOnSame([&](HWND dlg) {
    EXPECT_TRUE(::IsZoomed(dlg));  // still, once the window has shown itself
    EXPECT_TRUE(::IsWindowVisible(dlg));
    ::ShowWindow(dlg, SW_RESTORE);
    ExpectRect(design, WindowRect(dlg), "restored");
    CloseDialog(dlg);
  });
  Run();
}

TEST_F(WindowPlacementTest, PlaceOnNoMonitorFallsBackToTheDesignsCentredStart) {
  const RECT design = DesignStart();
  WINDOWPLACEMENT away{};
  away.length = sizeof away;
  away.showCmd = SW_SHOWNORMAL;
  away.rcNormalPosition = {-20000, -20000, -20000 + 600, -20000 + 500};
  ASSERT_FALSE(::MonitorFromRect(&away.rcNormalPosition, MONITOR_DEFAULTTONULL));
  ASSERT_EQ(ERROR_SUCCESS,
            ::RegSetKeyValueW(HKEY_CURRENT_USER, kTestKey, kPlacementValue, REG_BINARY, &away, sizeof away));
  driver.Then([&](HWND dlg) {
    ExpectRect(design, WindowRect(dlg), "window");
    EXPECT_FALSE(::IsZoomed(dlg));
    CloseDialog(dlg);
  });
  Run();
}

}  // namespace

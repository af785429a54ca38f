// The in-place cell editor on a real report list under Wine: a dialog run by
// the framework's own modal loop holds a list-view and editors on chosen
// columns. Edits start by posted WM_BEGINCELLEDIT or by clicks posted to the
// list; keys are posted to the edit window, so that they pass through the
// loop's pre-translation as a person's keys do, with Shift and Ctrl held in
// the thread's keyboard state while the key is handled.
//
// The editors here keep the editor base's commit and begin: the record rules
// of the main window are tested with the main window.
#include "ui/cell_edit.h"

#include "framework/cstring_print.h"
#include "framework/dialog.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kListId = 1000;
constexpr int kButtonId = 1001;
constexpr int kListClientWidth = 300;
constexpr DWORD kEditorStyle = WS_CHILD | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
constexpr UINT WM_NEXT_STEP = WM_APP + 1;
constexpr UINT WM_HOLD_MODIFIERS = WM_APP + 2;
constexpr UINT_PTR kGiveUpTimer = 99;  // ends a dialog that a broken test left open
constexpr UINT_PTR kAfterInputTimer = 98;
constexpr INT_PTR kGaveUp = -2;

enum Modifiers : UINT { kNoModifier = 0, kShift = 1, kCtrl = 2 };

// A dialog template in memory without controls; the dialog makes its own.
// `extraStyle` WS_VISIBLE makes it show and take the focus as it opens.
std::vector<WORD> DialogTemplate(DWORD extraStyle = 0) {
  const DWORD style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | extraStyle;
  std::vector<WORD> words = {LOWORD(style), HIWORD(style), 0, 0, 0, 0, 0, 300, 200, 0, 0};
  for (wchar_t c : L"单元格") words.push_back(c);
  words.push_back(9);
  for (wchar_t c : L"MS Shell Dlg") words.push_back(c);
  return words;
}

// Columns (their widths), rows, and the columns that get an editor.
struct Layout {
  std::vector<int> widths;
  int rows;
  std::vector<int> editorColumns;
};

// Every column has an editor; all of them fit in the list.
const Layout kGrid = {{80, 80, 80}, 6, {0, 1, 2}};
// Editors on the middle columns only.
const Layout kGaps = {{60, 60, 60, 60}, 4, {1, 2}};
// Wider than the list: column 1 is 4 pixels wide, column 3 crosses the right
// edge of the client area, column 4 starts beyond it.
const Layout kWide = {{100, 4, 120, 150, 400}, 3, {0, 1, 2, 3, 4}};

CPoint Middle(const CRect& rect) { return CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2); }

CString CellText(int row, int column) {
  CString text;
  text.Format(L"格%d-%d", row, column);
  return text;
}

struct Commit {
  int row;
  int column;
  CString text;
  bool operator==(const Commit& other) const {
    return row == other.row && column == other.column && text == other.text;
  }
};

void PrintTo(const Commit& commit, std::ostream* out) {
  *out << "(" << commit.row << ", " << commit.column << ", \"" << Escaped(commit.text) << "\")";
}

// One thing a pre-translation saw: the window's object, the message, its
// key, and whether it was consumed there.
struct PreTranslated {
  const char* by;
  UINT message;
  WPARAM key;
  BOOL consumed;
  bool operator==(const PreTranslated& other) const {
    return std::string(by) == other.by && message == other.message && key == other.key && consumed == other.consumed;
  }
};

void PrintTo(const PreTranslated& seen, std::ostream* out) {
  *out << seen.by << " " << seen.message << " " << seen.key << (seen.consumed ? " consumed" : "");
}

// The editor base's own commit and begin, recorded.
class TestCellEdit : public CCellEdit {
 public:
  std::vector<Commit>* commits = nullptr;
  std::vector<PreTranslated>* preTranslated = nullptr;
  std::function<void()> duringCommit;  // runs inside the commit, before the text is applied
  int dispatchedBegins = 0;            // WM_BEGINCELLEDIT that reached the window procedure
  int focusLosses = 0;                 // WM_KILLFOCUS that reached the window procedure

  void CommitEdit() override {
    CString text;
    GetWindowText(text);
    if (commits) commits->push_back({m_nRow, m_nColumn, text});
    if (duringCommit) duringCommit();
    CListCellEditor::CommitEdit();
  }
  void BeginEdit(int row, int column) override { CListCellEditor::BeginEdit(row, column); }

 protected:
  BOOL PreTranslateMessage(MSG* msg) override {
    const BOOL consumed = CCellEdit::PreTranslateMessage(msg);
    if (preTranslated) preTranslated->push_back({"editor", msg->message, msg->wParam, consumed});
    return consumed;
  }
  afx_msg LRESULT OnBeginSeen(WPARAM row, LPARAM column) {
    ++dispatchedBegins;
    return OnBeginCellEdit(row, column);
  }
  afx_msg void OnKillFocus(CWnd* newWnd) {
    ++focusLosses;
    CCellEdit::OnKillFocus(newWnd);
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestCellEdit, CCellEdit)
  ON_MESSAGE(WM_BEGINCELLEDIT, &TestCellEdit::OnBeginSeen)
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

// Where the visible editor is; row and column -1 when none is visible.
struct EditorState {
  int row = -1;
  int column = -1;
  CString text;
  bool focused = false;
  bool allSelected = false;
};

// A dialog with a report list of the layout's columns and rows, a button,
// and an editor on each editor column. Once up, it runs its steps one by
// one, each when every message posted before it, and every key typed, has
// been handled, and then ends with IDOK.
class EditorDialog : public CDialog {
 public:
  using Step = std::function<void(EditorDialog&)>;

  explicit EditorDialog(const Layout& layout) : m_layout(layout), m_template(DialogTemplate()) {
    InitModalIndirect(reinterpret_cast<const DLGTEMPLATE*>(m_template.data()));
  }

  std::vector<Step> steps;
  CListCtrl list;
  HWND button = nullptr;
  TestCellEdit editors[5];
  std::vector<Commit> commits;
  std::vector<PreTranslated> preTranslated;
  struct Click {
    BOOL hit;
    int row;
    int column;
    BOOL began;
  };
  std::vector<Click> clicks;

  // The editor of `column`, or null.
  TestCellEdit* EditorOf(int column) {
    for (size_t i = 0; i < m_layout.editorColumns.size(); ++i) {
      if (m_layout.editorColumns[i] == column) return &editors[i];
    }
    return nullptr;
  }
  HWND EditOf(int column) { return EditorOf(column)->m_hWnd; }

  void PostBegin(int row, int column) { ::PostMessageW(EditOf(column), WM_BEGINCELLEDIT, row, column); }

  // Characters as typing them sends them to the focused edit window.
  void Type(HWND edit, const wchar_t* text) {
    for (; *text; ++text) ::PostMessageW(edit, WM_CHAR, *text, 1);
  }

  // A key pressed and released on `target`, with the modifiers held meanwhile.
  void PressKey(HWND target, UINT key, UINT modifiers = kNoModifier) {
    PostMessage(WM_HOLD_MODIFIERS, modifiers);
    if (modifiers & kShift) ::PostMessageW(target, WM_KEYDOWN, VK_SHIFT, 1);
    if (modifiers & kCtrl) ::PostMessageW(target, WM_KEYDOWN, VK_CONTROL, 1);
    ::PostMessageW(target, WM_KEYDOWN, key, 1);
    ::PostMessageW(target, WM_KEYUP, key, 0xC0000001);
    if (modifiers & kCtrl) ::PostMessageW(target, WM_KEYUP, VK_CONTROL, 0xC0000001);
    if (modifiers & kShift) ::PostMessageW(target, WM_KEYUP, VK_SHIFT, 0xC0000001);
    PostMessage(WM_HOLD_MODIFIERS, kNoModifier);
  }

  // A left click at `point` (list client coordinates), as the mouse sends it.
  void ClickList(CPoint point) {
    ::PostMessageW(list.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    ::PostMessageW(list.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
  }

  CRect RowRect(int row) {
    CRect rect;
    EXPECT_TRUE(list.GetItemRect(row, rect, LVIR_BOUNDS));
    return rect;
  }
  // The left edge of `column` in list client coordinates.
  int ColumnLeft(int column) {
    int left = RowRect(0).left;
    for (int i = 0; i < column; ++i) left += list.GetColumnWidth(i);
    return left;
  }
  // The visible editor's window rectangle in list client coordinates.
  CRect EditorRect(int column) {
    CRect rect;
    ::GetWindowRect(EditOf(column), &rect);
    ::MapWindowPoints(nullptr, list.m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }

  EditorState State() {
    EditorState state;
    int visible = 0;
    for (size_t i = 0; i < m_layout.editorColumns.size(); ++i) {
      TestCellEdit& editor = editors[i];
      if (!editor.IsWindowVisible()) continue;
      ++visible;
      state.row = editor.m_nRow;
      state.column = editor.m_nColumn;
      editor.GetWindowText(state.text);
      state.focused = ::GetFocus() == editor.m_hWnd;
      DWORD start = 0;
      DWORD end = 0;
      editor.SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      state.allSelected = start == 0 && end == static_cast<DWORD>(state.text.GetLength());
    }
    EXPECT_LE(visible, 1) << "more than one editor visible";
    return state;
  }

  int SelectedRows() {
    int count = 0;
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED)) ++count;
    return count;
  }

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    MoveWindow(CRect(0, 0, 640, 480), FALSE);
    list.CreateChild(WC_LISTVIEWW, WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS,
                     CRect(10, 10, 10 + kListClientWidth, 10 + 240), this, kListId);
    // The client area is exactly kListClientWidth wide.
    CRect client;
    list.GetClientRect(&client);
    list.MoveWindow(CRect(10, 10, 10 + 2 * kListClientWidth - client.Width(), 10 + 240));
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    for (size_t column = 0; column < m_layout.widths.size(); ++column) {
      const int c = static_cast<int>(column);
      list.InsertColumn(c, CellText(-1, c), LVCFMT_LEFT, m_layout.widths[column], c);
    }
    for (int row = 0; row < m_layout.rows; ++row) {
      list.InsertItem(row, CellText(row, 0));
      for (size_t column = 1; column < m_layout.widths.size(); ++column) {
        list.SetItemText(row, static_cast<int>(column), CellText(row, static_cast<int>(column)));
      }
    }
    button = ::CreateWindowExW(0, L"BUTTON", L"按钮", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, 300, 80,
                               24, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kButtonId)),
                               ::GetModuleHandleW(nullptr), nullptr);
    for (size_t i = 0; i < m_layout.editorColumns.size(); ++i) {
      TestCellEdit& editor = editors[i];
      editor.commits = &commits;
      editor.preTranslated = &preTranslated;
      EXPECT_TRUE(editor.CreateForList(this, &list, kEditorStyle, static_cast<UINT>(-1)));
      editor.SetColumn(m_layout.editorColumns[i]);
    }
    ShowWindow(SW_SHOW);
    ::SetForegroundWindow(m_hWnd);
    list.SetFocus();
    SetTimer(kGiveUpTimer, 60000);
    PostMessage(WM_NEXT_STEP);
    return FALSE;
  }

  BOOL PreTranslateMessage(MSG* msg) override {
    const BOOL consumed = CDialog::PreTranslateMessage(msg);
    if (msg->message == WM_KEYDOWN || msg->message == WM_BEGINCELLEDIT) {
      preTranslated.push_back({"dialog", msg->message, msg->wParam, consumed});
    }
    return consumed;
  }

 protected:
  afx_msg LRESULT OnNextStep(WPARAM, LPARAM) {
    // Wait until what the last step posted, and what that posted, is handled.
    MSG pending;
    if (::PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE | PM_QS_POSTMESSAGE)) {
      PostMessage(WM_NEXT_STEP);
      return 0;
    }
    // Keyboard input comes after posted messages: go on from a timer, which
    // comes after both.
    if (::PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE | (QS_KEY << 16))) {
      SetTimer(kAfterInputTimer, USER_TIMER_MINIMUM);
      return 0;
    }
    if (m_nextStep == steps.size()) {
      EndDialog(IDOK);
      return 0;
    }
    steps[m_nextStep++](*this);
    PostMessage(WM_NEXT_STEP);
    return 0;
  }
  afx_msg LRESULT OnHoldModifiers(WPARAM modifiers, LPARAM) {
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[VK_SHIFT] = keys[VK_LSHIFT] = (modifiers & kShift) ? 0x80 : 0;
    keys[VK_CONTROL] = keys[VK_LCONTROL] = (modifiers & kCtrl) ? 0x80 : 0;
    ::SetKeyboardState(keys);
    return 0;
  }
  afx_msg void OnTimer(UINT_PTR id) {
    KillTimer(id);
    if (id == kAfterInputTimer) PostMessage(WM_NEXT_STEP);
    if (id == kGiveUpTimer) EndDialog(static_cast<int>(kGaveUp));
  }
  afx_msg void OnListClick(NMHDR* header, LRESULT*) {
    NMITEMACTIVATE* click = reinterpret_cast<NMITEMACTIVATE*>(header);
    Click seen{};
    seen.hit = HitTestCell(&list, click, seen.row, seen.column);
    seen.began = BeginCellEditFromClick(&list, click);
    clicks.push_back(seen);
  }

  DECLARE_MESSAGE_MAP()

 private:
  const Layout& m_layout;
  std::vector<WORD> m_template;
  size_t m_nextStep = 0;
};

BEGIN_MESSAGE_MAP(EditorDialog, CDialog)
  ON_WM_TIMER()
  ON_MESSAGE(WM_NEXT_STEP, &EditorDialog::OnNextStep)
  ON_MESSAGE(WM_HOLD_MODIFIERS, &EditorDialog::OnHoldModifiers)
  ON_NOTIFY(NM_CLICK, kListId, &EditorDialog::OnListClick)
END_MESSAGE_MAP()

class CellEditTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&classes);
  }
  // Nothing of the editor map outlives the windows.
  void TearDown() override { EXPECT_EQ(nullptr, g_pEditorMap); }
};

// --- keys ---

TEST_F(CellEditTest, KeysCommitAndMoveTheEditorFromCellToCell) {
  struct Case {
    const char* name;
    const Layout* layout;
    int row;
    int column;
    UINT key;
    UINT modifiers;
    bool commits;
    int nextRow;  // -1: no editor stays visible
    int nextColumn;
    bool clearsSelection;  // where the editor moves on, or Escape ends it
  };
  const Case cases[] = {
      {"Enter", &kGrid, 2, 1, VK_RETURN, kNoModifier, true, 2, 2, true},
      {"Tab", &kGrid, 2, 1, VK_TAB, kNoModifier, true, 2, 2, true},
      {"Tab on the last column", &kGrid, 2, 2, VK_TAB, kNoModifier, true, 3, 0, true},
      {"Enter on the last column", &kGrid, 0, 2, VK_RETURN, kNoModifier, true, 1, 0, true},
      {"Tab on the last cell", &kGrid, 5, 2, VK_TAB, kNoModifier, true, -1, -1, true},
      {"Shift+Tab", &kGrid, 2, 1, VK_TAB, kShift, true, 2, 0, true},
      {"Shift+Tab on column 0", &kGrid, 5, 0, VK_TAB, kShift, true, 4, 0, true},
      {"Shift+Enter on column 0", &kGrid, 3, 0, VK_RETURN, kShift, true, 2, 0, true},
      {"Shift+Tab on the first cell", &kGrid, 0, 0, VK_TAB, kShift, true, -1, -1, true},
      {"Ctrl+Enter", &kGrid, 2, 1, VK_RETURN, kCtrl, true, 3, 1, true},
      {"Ctrl+Enter on the last row", &kGrid, 5, 1, VK_RETURN, kCtrl, true, 0, 1, true},
      {"Ctrl+Tab on the last row", &kGrid, 5, 2, VK_TAB, kCtrl, true, 0, 2, true},
      {"Ctrl+Shift+Enter", &kGrid, 2, 1, VK_RETURN, kCtrl | kShift, true, 3, 1, true},
      {"Up", &kGrid, 2, 1, VK_UP, kNoModifier, false, 1, 1, true},
      {"Up on row 0", &kGrid, 0, 1, VK_UP, kNoModifier, false, 0, 1, true},
      {"Down", &kGrid, 2, 1, VK_DOWN, kNoModifier, false, 3, 1, true},
      {"Down on the last row", &kGrid, 5, 1, VK_DOWN, kNoModifier, false, 5, 1, true},
      {"Escape", &kGrid, 2, 1, VK_ESCAPE, kNoModifier, false, -1, -1, false},
      // Columns 0 and 3 have no editor.
      {"Tab skips a column", &kGaps, 1, 2, VK_TAB, kNoModifier, true, 2, 1, true},
      {"Tab on the last editor", &kGaps, 3, 2, VK_TAB, kNoModifier, true, -1, -1, true},
      {"Shift+Tab within the row", &kGaps, 2, 2, VK_TAB, kShift, true, 2, 1, true},
      {"Shift+Tab searches the row above from its left", &kGaps, 2, 1, VK_TAB, kShift, true, 1, 1, true},
      {"Shift+Tab on the first editor", &kGaps, 0, 1, VK_TAB, kShift, true, -1, -1, true},
      {"Ctrl+Enter where column 0 has none", &kGaps, 3, 1, VK_RETURN, kCtrl, true, 0, 1, true},
  };
  const CString typed = L"新的 text";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorDialog dialog(*c.layout);
    EditorState before;
    EditorState after;
    HWND focusAfter = nullptr;
    HWND listWindow = nullptr;
    std::vector<Commit> commitsAfter;
    int beginsPosted = 0;
    CString startCellAfter;
    int selectedAfter = -1;
    int selectedRowAfter = -1;
    int focusedRowAfter = -1;
    dialog.steps = {
        [&](EditorDialog& d) { d.PostBegin(c.row, c.column); },
        [&](EditorDialog& d) {
          before = d.State();
          d.list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
          d.preTranslated.clear();
          d.Type(d.EditOf(c.column), typed);
          d.PressKey(d.EditOf(c.column), c.key, c.modifiers);
        },
        [&](EditorDialog& d) {
          after = d.State();
          focusAfter = ::GetFocus();
          listWindow = d.list.m_hWnd;
          commitsAfter = d.commits;  // not the commit of the focus loss as the dialog ends
          startCellAfter = d.list.GetItemText(c.row, c.column);
          selectedAfter = d.SelectedRows();
          selectedRowAfter = d.list.GetNextItem(-1, LVNI_SELECTED);
          focusedRowAfter = d.list.GetNextItem(-1, LVNI_FOCUSED);
          for (const PreTranslated& p : d.preTranslated) beginsPosted += p.message == WM_BEGINCELLEDIT;
        },
    };
    ASSERT_EQ(IDOK, dialog.DoModal());

    EXPECT_EQ(c.row, before.row);
    EXPECT_EQ(c.column, before.column);
    EXPECT_EQ(CellText(c.row, c.column), before.text);
    EXPECT_TRUE(before.focused);
    EXPECT_TRUE(before.allSelected);

    if (c.commits) {
      // Once, with the text as typed: Enter and Tab never reach the edit control.
      EXPECT_EQ((std::vector<Commit>{{c.row, c.column, typed}}), commitsAfter);
      EXPECT_EQ(typed, startCellAfter);
    } else {
      EXPECT_EQ(std::vector<Commit>{}, commitsAfter);
      EXPECT_EQ(CellText(c.row, c.column), startCellAfter);
    }
    EXPECT_EQ(c.nextRow, after.row);
    EXPECT_EQ(c.nextColumn, after.column);
    if (c.nextRow >= 0) {
      // The typed text is gone: the editor shows the cell, all selected.
      EXPECT_EQ(CellText(c.nextRow, c.nextColumn), after.text);
      EXPECT_TRUE(after.focused);
      EXPECT_TRUE(after.allSelected);
    } else {
      EXPECT_EQ(listWindow, focusAfter) << "the list takes the focus back from the hidden editor";
    }
    if (c.commits && c.nextRow < 0) {
      // Editing ended by the key: the keyboard goes on from the row it ended on.
      EXPECT_EQ(1, selectedAfter);
      EXPECT_EQ(c.row, selectedRowAfter);
      EXPECT_EQ(c.row, focusedRowAfter);
    } else {
      EXPECT_EQ(c.clearsSelection ? 0 : 1, selectedAfter);
    }
    // Where editing ends, nothing is posted to begin another edit.
    EXPECT_EQ(c.nextRow >= 0 ? 1 : 0, beginsPosted);
  }
}

// Shift+Tab typed on the keyboard: the system keeps the keys' state itself.
TEST_F(CellEditTest, KeyboardInputMovesTheEditorToo) {
  EditorDialog dialog(kGrid);
  dialog.steps = {
      [](EditorDialog& d) { d.PostBegin(2, 1); },
      [](EditorDialog& d) {
        ASSERT_EQ(d.EditOf(1), ::GetFocus());
        INPUT keys[4] = {};
        const WORD codes[4] = {VK_SHIFT, VK_TAB, VK_TAB, VK_SHIFT};
        for (int i = 0; i < 4; ++i) {
          keys[i].type = INPUT_KEYBOARD;
          keys[i].ki.wVk = codes[i];
          keys[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
        }
        ASSERT_EQ(4u, ::SendInput(4, keys, sizeof(INPUT)));
      },
      [](EditorDialog& d) {
        EXPECT_EQ((std::vector<Commit>{{2, 1, CellText(2, 1)}}), d.commits);
        const EditorState state = d.State();
        EXPECT_EQ(2, state.row);
        EXPECT_EQ(0, state.column);
        EXPECT_TRUE(state.focused);
        EXPECT_EQ(0, ::GetKeyState(VK_SHIFT) & 0x8000);
      },
  };
  EXPECT_EQ(IDOK, dialog.DoModal());
}

TEST_F(CellEditTest, TheEditorSeesItsKeysBeforeTheDialogDoes) {
  EditorDialog dialog(kGrid);
  dialog.steps = {
      [](EditorDialog& d) { d.PostBegin(1, 1); },
      [](EditorDialog& d) {
        d.preTranslated.clear();
        ::PostMessageW(d.EditOf(1), WM_KEYDOWN, 'A', 1);  // an ordinary key: the dialog's turn comes next
        ::PostMessageW(d.EditOf(1), WM_KEYDOWN, VK_TAB, 1);
      },
      [](EditorDialog& d) {
        // Tab with the editor hidden is the dialog's: to the next tab stop.
        ::PostMessageW(d.EditOf(2), WM_KEYDOWN, VK_ESCAPE, 1);
        ::PostMessageW(d.EditOf(2), WM_KEYDOWN, VK_TAB, 1);
      },
  };
  ASSERT_EQ(IDOK, dialog.DoModal());
  const std::vector<PreTranslated> expected = {
      {"editor", WM_KEYDOWN, 'A', FALSE},
      {"dialog", WM_KEYDOWN, 'A', TRUE},  // the dialog manager hands it to the edit control
      {"editor", WM_KEYDOWN, VK_TAB, TRUE},
      {"editor", WM_BEGINCELLEDIT, 1, TRUE},  // begins (1, 2)
      {"editor", WM_KEYDOWN, VK_ESCAPE, TRUE},
      {"editor", WM_KEYDOWN, VK_TAB, FALSE},
      {"dialog", WM_KEYDOWN, VK_TAB, TRUE},
  };
  std::vector<PreTranslated> seen;
  for (const PreTranslated& p : dialog.preTranslated) {
    if (p.message == WM_KEYDOWN || p.message == WM_BEGINCELLEDIT) seen.push_back(p);
  }
  EXPECT_EQ(expected, seen);
  EXPECT_EQ(
      0, dialog.editors[0].dispatchedBegins + dialog.editors[1].dispatchedBegins + dialog.editors[2].dispatchedBegins);
}

// --- where the editor lies ---

TEST_F(CellEditTest, TheEditorLiesOverTheCellOnePixelRightOfItsLeftEdge) {
  // kWide: columns start at 0, 100, 104, 224 and 374; the client area is 300 wide.
  struct Case {
    const char* name;
    int column1Width;
    int column4Width;
    int scrolledTo;  // the list's horizontal scroll before the edit
    int column;
    bool shown;
    int columnLeftAfter;  // where the column's left edge is once the editor shows
    int left;             // the editor, in list client coordinates
    int right;
  };
  const Case cases[] = {
      {"column 0", 4, 400, 0, 0, true, 0, 1, 101},
      {"inside the visible part", 4, 400, 0, 2, true, 104, 105, 225},
      {"ends beyond the right edge: clipped, no scroll", 4, 400, 0, 3, true, 224, 225, kListClientWidth},
      {"starts beyond the right edge: scrolled", 4, 400, 0, 4, true, 0, 1, kListClientWidth},
      {"starts at the right edge: scrolled", 4, 400, 74, 4, true, 0, 1, kListClientWidth},
      {"starts left of the visible part: scrolled", 4, 400, 374, 2, true, 0, 1, 121},
      {"starts at the left edge: no scroll", 4, 400, 104, 2, true, 0, 1, 121},
      // The list scrolls no further than its last column's right edge.
      {"starts beyond the right edge near the end", 4, 100, 0, 4, true, 200, 201, kListClientWidth},
      {"a column 4 pixels wide", 4, 400, 0, 1, false, 100, 0, 0},
      {"a column 5 pixels wide", 5, 400, 0, 1, true, 100, 101, 106},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorDialog dialog(kWide);
    dialog.steps = {
        [&](EditorDialog& d) {
          ::SendMessageW(d.list.m_hWnd, LVM_SETCOLUMNWIDTH, 1, c.column1Width);
          ::SendMessageW(d.list.m_hWnd, LVM_SETCOLUMNWIDTH, 4, c.column4Width);
          if (c.scrolledTo) d.list.Scroll(CSize(c.scrolledTo, 0));
          CRect client;
          d.list.GetClientRect(&client);
          ASSERT_EQ(kListClientWidth, client.right);
          ASSERT_EQ(-c.scrolledTo, d.RowRect(1).left);
          d.PostBegin(1, c.column);
        },
        [&](EditorDialog& d) {
          const EditorState state = d.State();
          EXPECT_EQ(c.columnLeftAfter, d.ColumnLeft(c.column));
          if (!c.shown) {
            EXPECT_EQ(-1, state.row);
            EXPECT_EQ(-1, d.EditorOf(c.column)->m_nRow) << "nothing begun";
            return;
          }
          EXPECT_EQ(1, state.row);
          EXPECT_EQ(c.column, state.column);
          EXPECT_EQ(CellText(1, c.column), state.text);
          const CRect rect = d.EditorRect(c.column);
          const CRect row = d.RowRect(1);
          EXPECT_EQ(c.left, rect.left);
          EXPECT_EQ(c.right, rect.right);
          EXPECT_EQ(row.top, rect.top);
          EXPECT_EQ(row.bottom, rect.bottom);
          // On top of the list: a click on it is the editor's.
          POINT inside = Middle(rect);
          ::MapWindowPoints(d.list.m_hWnd, d.m_hWnd, &inside, 1);
          EXPECT_EQ(d.EditOf(c.column), ::ChildWindowFromPointEx(d.m_hWnd, inside, CWP_SKIPINVISIBLE));
        },
    };
    EXPECT_EQ(IDOK, dialog.DoModal());
  }
}

TEST_F(CellEditTest, ABeginOutsideTheListShowsNothing) {
  EditorDialog dialog(kWide);
  dialog.steps = {
      [](EditorDialog& d) {
        const int cells[][2] = {{3, 0}, {-1, 0}, {0, -1}, {0, 5}};  // the list: rows 0 to 2, columns 0 to 4
        for (const auto& cell : cells) ::PostMessageW(d.EditOf(0), WM_BEGINCELLEDIT, cell[0], cell[1]);
      },
      [](EditorDialog& d) {
        EXPECT_EQ(-1, d.State().row);
        EXPECT_EQ(-1, d.editors[0].m_nRow);
        EXPECT_EQ(-1, d.editors[0].m_nColumn);
      },
  };
  EXPECT_EQ(IDOK, dialog.DoModal());
}

TEST_F(CellEditTest, AClickEditsTheCellUnderIt) {
  // kWide's columns, at 0, 100, 104, 224 and 374; editors on 0 to 2 only.
  static const Layout shortList = {{100, 4, 120, 150, 400}, 3, {0, 1, 2}};
  static const Layout longList = {{100, 4, 120, 150, 400}, 30, {0, 1, 2}};
  struct Case {
    const char* name;
    const Layout* layout;
    int scrolledRight;  // pixels
    int topRow;
    int x;
    int row;  // -1: below the last row; -2: on the header, over the row above the top one
    bool hit;
    int column;
    bool began;
    bool shown;
  };
  const Case cases[] = {
      {"inside column 0", &shortList, 0, 0, 50, 1, true, 0, true, true},
      {"left edge of column 0", &shortList, 0, 0, 0, 2, true, 0, true, true},
      {"border of columns 0 and 1", &shortList, 0, 0, 100, 1, true, 0, true, true},
      {"inside the 4-pixel column", &shortList, 0, 0, 102, 1, true, 1, true, false},
      {"border of columns 1 and 2", &shortList, 0, 0, 104, 1, true, 1, true, false},
      {"just right of that border", &shortList, 0, 0, 105, 0, true, 2, true, true},
      {"a column without an editor", &shortList, 0, 0, 250, 1, true, 3, false, false},
      {"below the last row", &shortList, 0, 0, 50, -1, false, -1, false, false},
      {"scrolled right", &shortList, 104, 0, 10, 1, true, 2, true, true},
      {"scrolled right, the border at the left edge", &shortList, 104, 0, 0, 1, true, 1, true, false},
      {"scrolled down", &longList, 0, 10, 50, 12, true, 0, true, true},
      {"on the header of a list scrolled down", &longList, 0, 10, 50, -2, false, -1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorDialog dialog(*c.layout);
    dialog.steps = {
        [&](EditorDialog& d) {
          const CRect first = d.RowRect(0);
          d.list.Scroll(CSize(c.scrolledRight, c.topRow * first.Height()));
          ASSERT_EQ(c.topRow, d.list.GetTopIndex());
          const CRect last = d.RowRect(d.list.GetItemCount() - 1);
          int y = c.row >= 0 ? Middle(d.RowRect(c.row)).y : last.bottom + last.Height() / 2;
          if (c.row == -2) {
            // The header hides that row; a click there is the list's only when sent to it.
            y = d.RowRect(c.topRow - 1).bottom - 4;
            CRect header;
            ::GetWindowRect(::GetWindow(d.list.m_hWnd, GW_CHILD), &header);
            ASSERT_LT(y, header.Height());
          }
          d.ClickList(CPoint(c.x, y));
        },
        [&](EditorDialog& d) {
          ASSERT_EQ(1u, d.clicks.size());
          EXPECT_EQ(c.hit, d.clicks[0].hit);
          if (c.hit) {
            EXPECT_EQ(c.row, d.clicks[0].row);
            EXPECT_EQ(c.column, d.clicks[0].column);
          }
          EXPECT_EQ(c.began, d.clicks[0].began);
          const EditorState state = d.State();
          EXPECT_EQ(c.shown ? c.row : -1, state.row);
          EXPECT_EQ(c.shown ? c.column : -1, state.column);
          EXPECT_EQ(c.shown, state.focused);
        },
    };
    EXPECT_EQ(IDOK, dialog.DoModal());
  }
}

TEST_F(CellEditTest, OutsideReportViewAClickIsOnColumn0OfTheItemUnderIt) {
  EditorDialog dialog(kGrid);
  dialog.steps = {
      [](EditorDialog& d) {
        ::SetWindowLongW(d.list.m_hWnd, GWL_STYLE, (d.list.GetStyle() & ~LVS_TYPEMASK) | LVS_LIST);
      },
      [](EditorDialog& d) {
        CRect label;
        ASSERT_TRUE(d.list.GetItemRect(2, label, LVIR_LABEL));
        d.ClickList(Middle(label));
      },
      [](EditorDialog& d) {
        CRect client;
        d.list.GetClientRect(&client);
        d.ClickList(CPoint(client.right - 2, client.bottom - 2));  // no item there
      },
      [](EditorDialog& d) {
        ASSERT_EQ(2u, d.clicks.size());
        EXPECT_TRUE(d.clicks[0].hit);
        EXPECT_EQ(2, d.clicks[0].row);
        EXPECT_EQ(0, d.clicks[0].column);
        EXPECT_TRUE(d.clicks[1].hit);
        EXPECT_EQ(-1, d.clicks[1].row);
        EXPECT_EQ(0, d.clicks[1].column);
        EXPECT_EQ(-1, d.State().row) << "row -1 begins nothing";
      },
  };
  EXPECT_EQ(IDOK, dialog.DoModal());
}

TEST_F(CellEditTest, KeysToARowOutOfViewBringItIntoView) {
  static const Layout longList = {{80, 80, 80}, 30, {0, 1, 2}};
  struct Case {
    const char* name;
    int topRow;
    int row;  // -1: the last row in view
    UINT key;
    UINT modifiers;
    int nextRow;  // -1: the row after the last in view
  };
  const Case cases[] = {
      {"Down from the last row in view", 0, -1, VK_DOWN, kNoModifier, -1},
      {"Ctrl+Enter from the last row in view", 0, -1, VK_RETURN, kCtrl, -1},
      {"Up from the first row in view", 10, 10, VK_UP, kNoModifier, 9},
      {"Ctrl+Enter on the last row", 15, 29, VK_RETURN, kCtrl, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorDialog dialog(longList);
    int row = c.row;
    int nextRow = c.nextRow;
    dialog.steps = {
        [&](EditorDialog& d) {
          d.list.Scroll(CSize(0, c.topRow * d.RowRect(0).Height()));
          ASSERT_EQ(c.topRow, d.list.GetTopIndex());
          if (row < 0) row = c.topRow + d.list.GetCountPerPage() - 1;
          if (nextRow < 0) nextRow = row + 1;
          d.PostBegin(row, 0);
        },
        [&](EditorDialog& d) {
          ASSERT_EQ(row, d.State().row);
          d.PressKey(d.EditOf(0), c.key, c.modifiers);
        },
        [&](EditorDialog& d) {
          EXPECT_EQ(nextRow, d.State().row);
          const CRect rect = d.EditorRect(0);
          EXPECT_EQ(d.RowRect(nextRow).top, rect.top);
          CRect header;
          ::GetWindowRect(::GetWindow(d.list.m_hWnd, GW_CHILD), &header);
          CRect client;
          d.list.GetClientRect(&client);
          EXPECT_GE(rect.top, header.Height());
          EXPECT_LE(rect.bottom, client.bottom);
        },
    };
    EXPECT_EQ(IDOK, dialog.DoModal());
  }
}

// --- focus ---

TEST_F(CellEditTest, LosingTheFocusCommitsOnce) {
  EditorDialog dialog(kGrid);
  dialog.steps = {
      [](EditorDialog& d) { d.PostBegin(1, 1); },
      [](EditorDialog& d) {
        d.Type(d.EditOf(1), L"甲");
        d.ClickList(Middle(d.RowRect(3)));  // the list takes the focus; then the click edits (3, 1)
      },
      [](EditorDialog& d) {
        EXPECT_EQ((std::vector<Commit>{{1, 1, L"甲"}}), d.commits);
        EXPECT_EQ(L"甲", d.list.GetItemText(1, 1));
        const EditorState state = d.State();
        EXPECT_EQ(3, state.row);
        EXPECT_EQ(1, state.column);
        EXPECT_TRUE(state.focused);
        d.Type(d.EditOf(1), L"乙");
      },
      [](EditorDialog& d) { ::SetFocus(d.button); },
      [](EditorDialog& d) {
        EXPECT_EQ((std::vector<Commit>{{1, 1, L"甲"}, {3, 1, L"乙"}}), d.commits);
        EXPECT_EQ(L"乙", d.list.GetItemText(3, 1));
        EXPECT_EQ(-1, d.State().row);
        EXPECT_EQ(d.button, ::GetFocus()) << "the focus stays where it went";
      },
  };
  EXPECT_EQ(IDOK, dialog.DoModal());
}

// The platform's own modal loop, as a message box runs it: a visible dialog
// that takes the focus, runs `onOpen` and ends when its queue is next read.
void RunOtherModalLoop(HWND owner, std::function<void()> onOpen) {
  static std::function<void()> s_onOpen;
  s_onOpen = std::move(onOpen);
  const std::vector<WORD> box = DialogTemplate(WS_VISIBLE);
  ::DialogBoxIndirectParamW(
      ::GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(box.data()), owner,
      [](HWND window, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message == WM_INITDIALOG) {
          if (s_onOpen) s_onOpen();
          ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
          return TRUE;
        }
        if (message == WM_COMMAND) {
          ::EndDialog(window, 0);
          return TRUE;
        }
        return FALSE;
      },
      0);
  s_onOpen = nullptr;
}

TEST_F(CellEditTest, AFocusLossDuringACommitStartsNoOther) {
  EditorDialog dialog(kGrid);
  int lossesToTheBox = 0;
  dialog.steps = {
      [](EditorDialog& d) { d.PostBegin(1, 1); },
      [&](EditorDialog& d) {
        // The commit asks a question: the box takes the focus from the editor.
        d.EditorOf(1)->duringCommit = [&d, &lossesToTheBox] {
          const int before = d.EditorOf(1)->focusLosses;
          RunOtherModalLoop(d.m_hWnd, [] {});
          lossesToTheBox = d.EditorOf(1)->focusLosses - before;
        };
        d.Type(d.EditOf(1), L"丙");
        d.PressKey(d.EditOf(1), VK_RETURN);
      },
      [](EditorDialog& d) {
        EXPECT_EQ((std::vector<Commit>{{1, 1, L"丙"}}), d.commits);
        EXPECT_EQ(L"丙", d.list.GetItemText(1, 1));
        const EditorState state = d.State();
        EXPECT_EQ(1, state.row);
        EXPECT_EQ(2, state.column);
        EXPECT_TRUE(state.focused);
      },
  };
  EXPECT_EQ(IDOK, dialog.DoModal());
  EXPECT_EQ(1, lossesToTheBox);
}

TEST_F(CellEditTest, ABeginThatAnotherLoopDispatchesStillBegins) {
  EditorDialog dialog(kGrid);
  dialog.steps = {
      [](EditorDialog& d) {
        RunOtherModalLoop(d.m_hWnd, [&d] { d.PostBegin(2, 0); });
        EXPECT_EQ(1, d.editors[0].dispatchedBegins);
      },
      [](EditorDialog& d) {
        const EditorState state = d.State();
        EXPECT_EQ(2, state.row);
        EXPECT_EQ(0, state.column);
        EXPECT_EQ(CellText(2, 0), state.text);
        // The dialog's own loop consumes it before dispatch.
        d.PostBegin(3, 0);
      },
      [](EditorDialog& d) {
        EXPECT_EQ(3, d.State().row);
        EXPECT_EQ(1, d.editors[0].dispatchedBegins);
      },
  };
  EXPECT_EQ(IDOK, dialog.DoModal());
}

// --- the editor map ---

TEST_F(CellEditTest, TheMapHoldsOneEditorPerListAndColumn) {
  CListCtrl first;
  CListCtrl second;
  CListCtrl third;
  CWnd a;
  CWnd b;
  CCellEditorMap map;

  map.SetEditor(&first, &a, 0);
  map.SetEditor(&first, &b, 0);  // replaces a
  map.SetEditor(&first, &a, 255);
  map.SetEditor(&first, &a, 256);
  map.SetEditor(&first, &a, -1);
  map.SetEditor(&second, &a, 1);
  map.SetEditor(&third, &b, 2);
  EXPECT_EQ(&b, FindCellEditor(&first, 0));
  EXPECT_EQ(nullptr, FindCellEditor(&first, 1));
  EXPECT_EQ(&a, FindCellEditor(&first, 255));
  EXPECT_EQ(nullptr, FindCellEditor(&first, 256));
  EXPECT_EQ(nullptr, FindCellEditor(&first, -1));
  EXPECT_EQ(&a, FindCellEditor(&second, 1));
  EXPECT_EQ(nullptr, FindCellEditor(&second, 0));
  EXPECT_EQ(nullptr, FindCellEditor(nullptr, 0));

  map.RemoveList(&second);  // from the middle of the chain
  EXPECT_EQ(nullptr, FindCellEditor(&second, 1));
  EXPECT_EQ(&b, FindCellEditor(&first, 0));
  EXPECT_EQ(&b, FindCellEditor(&third, 2));
  map.RemoveList(&second);  // no longer there: nothing changes
  EXPECT_EQ(&b, FindCellEditor(&third, 2));
  map.RemoveList(&first);
  map.RemoveList(&third);
}

TEST_F(CellEditTest, TheDialogsEndRemovesItsListOnly) {
  CListCtrl elsewhere;  // another list's editor, set before the dialog and kept after it
  CWnd elsewhereEditor;
  CCellEditorMap().SetEditor(&elsewhere, &elsewhereEditor, 0);

  EditorDialog dialog(kGrid);
  dialog.steps = {
      [&](EditorDialog& d) {
        EXPECT_EQ(&d.editors[0], FindCellEditor(&d.list, 0));
        EXPECT_EQ(&d.editors[2], FindCellEditor(&d.list, 2));
        EXPECT_EQ(&elsewhereEditor, FindCellEditor(&elsewhere, 0));
        // The editors write in the dialog's font.
        const LRESULT font = d.SendMessage(WM_GETFONT);
        EXPECT_NE(0, font);
        EXPECT_EQ(font, d.editors[2].SendMessage(WM_GETFONT));
        d.PostBegin(1, 2);
      },
      [](EditorDialog& d) { d.Type(d.EditOf(2), L"丁"); },
      // The dialog ends with (1, 2) being edited: it loses the focus, and commits.
  };
  EXPECT_EQ(IDOK, dialog.DoModal());
  EXPECT_EQ((std::vector<Commit>{{1, 2, L"丁"}}), dialog.commits);
  for (int column : {0, 1, 2}) EXPECT_EQ(nullptr, FindCellEditor(&dialog.list, column)) << column;
  EXPECT_EQ(&elsewhereEditor, FindCellEditor(&elsewhere, 0));
  CCellEditorMap().RemoveList(&elsewhere);
}

TEST_F(CellEditTest, AnEditorWithoutAWindowStaysOutOfTheMap) {
  CListCtrl list;
  TestCellEdit editor;
  EXPECT_FALSE(editor.CreateForList(nullptr, &list, kEditorStyle, static_cast<UINT>(-1)));
  EXPECT_EQ(nullptr, editor.m_hWnd);
  EXPECT_EQ(nullptr, editor.m_pList);
  EXPECT_EQ(nullptr, editor.m_pEdit);
  editor.SetColumn(0);
  EXPECT_EQ(nullptr, g_pEditorMap);
  editor.BeginEdit(0, 0);
  EXPECT_EQ(-1, editor.m_nRow);
}

TEST_F(CellEditTest, OnceOneEditorIsDestroyedNoEditorOfItsListIsFound) {
  EditorDialog dialog(kGrid);
  dialog.steps = {
      [](EditorDialog& d) { d.PostBegin(1, 2); },
      [](EditorDialog& d) {
        d.editors[0].DestroyWindow();
        for (int column : {0, 1, 2}) EXPECT_EQ(nullptr, FindCellEditor(&d.list, column)) << column;
        // Tab finds no editor to go on to: the edit ends with its commit.
        d.PressKey(d.EditOf(2), VK_TAB);
      },
      [](EditorDialog& d) {
        EXPECT_EQ((std::vector<Commit>{{1, 2, CellText(1, 2)}}), d.commits);
        EXPECT_EQ(-1, d.State().row);
        d.PostBegin(2, 2);  // an editor left still begins when told to
      },
      [](EditorDialog& d) { EXPECT_EQ(2, d.State().row); },
  };
  EXPECT_EQ(IDOK, dialog.DoModal());
}

}  // namespace

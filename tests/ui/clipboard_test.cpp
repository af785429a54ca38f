// Copies from the main window's cell editors: a user name or password goes to
// the clipboard marked to stay out of clipboard history and the cloud
// clipboard, and leaves it again after the delay or when the window closes,
// unless something else was copied since; a record name, like the search
// field's text, is copied as any text is. The editor forgets what it showed.
#include "res/resource.h"
#include "ui/clipboard_guard.h"
#include "ui/clipboard_view.h"
#include "ui/ui_fixture.h"
#include "ui/ui_texts.h"
#include "ui/vault_dlg.h"

#include <functional>

namespace {

constexpr DWORD kPatienceMilliseconds = 30000;

// ---- the clipboard as the test sees it ----------------------------------------

void EmptyClipboardNow() {
  if (::OpenClipboard(nullptr)) {
    ::EmptyClipboard();
    ::CloseClipboard();
  }
}

// ---- the window ------------------------------------------------------------------

// Handles what is queued (timers among it) as the window's loop does, until
// `done` holds or patience runs out; returns whether it holds.
bool PumpUntil(HWND window, const std::function<bool()>& done) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > kPatienceMilliseconds) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    PumpQueued(window);
  }
  return true;
}

HWND EditorOf(CVaultDlg& window, int column) { return FindCellEditor(&window.m_list, column)->m_hWnd; }

// Opens the cell's editor (its whole text selected) and waits until it shows.
HWND OpenCell(CVaultDlg& window, int row, int column) {
  const HWND editor = EditorOf(window, column);
  ::PostMessageW(editor, WM_BEGINCELLEDIT, row, column);
  EXPECT_TRUE(PumpUntil(window.m_hWnd, [&] { return ::IsWindowVisible(editor) != FALSE; }));
  return editor;
}

void HoldKeys(bool ctrl, bool shift) {
  BYTE keys[256];
  ::GetKeyboardState(keys);
  keys[VK_CONTROL] = keys[VK_LCONTROL] = ctrl ? 0x80 : 0;
  keys[VK_SHIFT] = keys[VK_LSHIFT] = shift ? 0x80 : 0;
  ::SetKeyboardState(keys);
}

// The ways a person copies or cuts in an edit control.
enum class Action { kCopyMessage, kCtrlC, kCtrlInsert, kMenuCopy, kCutMessage, kCtrlX, kShiftDelete, kMenuCut };

// `ownMenu`: the editor's context menu is the program's own (the password
// column's), answered through the driver; the edit control's own menu
// takes the item's mnemonic from the queue.
void Perform(HWND editor, Action action, bool ownMenu = false) {
  switch (action) {
    case Action::kCopyMessage: ::SendMessageW(editor, WM_COPY, 0, 0); break;
    case Action::kCutMessage: ::SendMessageW(editor, WM_CUT, 0, 0); break;
    case Action::kCtrlC: ::SendMessageW(editor, WM_CHAR, 0x03, 0); break;
    case Action::kCtrlX: ::SendMessageW(editor, WM_CHAR, 0x18, 0); break;
    case Action::kCtrlInsert:
    case Action::kShiftDelete:
      HoldKeys(action == Action::kCtrlInsert, action == Action::kShiftDelete);
      ::SendMessageW(editor, WM_KEYDOWN, action == Action::kCtrlInsert ? VK_INSERT : VK_DELETE, 1);
      HoldKeys(false, false);
      break;
    case Action::kMenuCopy:
    case Action::kMenuCut:
      if (!ownMenu) ::PostMessageW(editor, WM_CHAR, action == Action::kMenuCopy ? L'c' : L't', 0);
      ::SendMessageW(editor, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(editor), MAKELPARAM(-1, -1));
      break;
  }
}

class ClipboardTest : public UiTest {
 protected:
  ClipboardTest() {
    g_pStore = new CPasswordStore(g_strDbPath, L"pw");
    g_pStore->WriteMarker();
    g_pStore->InsertRecord(L"网上银行", L"用户 alice", L"p@ss 竹影");
    EmptyClipboardNow();
  }
  ~ClipboardTest() override {
    SetSecretClipboardDelay(0);
    EmptyClipboardNow();
  }

  // Runs the main window with `body`, then closes it.
  void WithWindow(const std::function<void(CVaultDlg&)>& body) {
    CVaultDlg window;
    driver.Then([&](HWND dialog) {
      body(window);
      CloseDialog(dialog);
    });
    window.DoModal();
    ASSERT_EQ(0u, driver.Pending());
  }
};

// ---- copying ---------------------------------------------------------------------

struct CopyCase {
  int column;
  Action action;
  int first, last;  // the selection; -1: as the editor opens, all of it
  const wchar_t* copied;
  const wchar_t* left;  // the editor's text afterwards
  bool marked;
};

TEST_F(ClipboardTest, CopiesFromEachColumnWithTheirTextExactAndSecretsMarked) {
  const CopyCase cases[] = {
      {0, Action::kCopyMessage, -1, -1, L"网上银行", L"网上银行", false},
      {0, Action::kCtrlX, 2, 4, L"银行", L"网上", false},
      {1, Action::kCopyMessage, -1, -1, L"用户 alice", L"用户 alice", true},
      {1, Action::kCtrlC, 3, 8, L"alice", L"用户 alice", true},
      {1, Action::kCtrlInsert, -1, -1, L"用户 alice", L"用户 alice", true},
      {1, Action::kMenuCopy, 0, 2, L"用户", L"用户 alice", true},
      {2, Action::kCtrlC, -1, -1, L"p@ss 竹影", L"p@ss 竹影", true},
      {2, Action::kCutMessage, 0, 4, L"p@ss", L" 竹影", true},
      {2, Action::kCtrlX, -1, -1, L"p@ss 竹影", L"", true},
      {2, Action::kShiftDelete, 5, 7, L"竹影", L"p@ss ", true},
      {2, Action::kMenuCut, 1, 3, L"@s", L"ps 竹影", true},
      {2, Action::kMenuCopy, -1, -1, L"p@ss 竹影", L"p@ss 竹影", true},
  };
  WithWindow([&](CVaultDlg& window) {
    for (const CopyCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "column " << c.column << ", action " << static_cast<int>(c.action));
      EmptyClipboardNow();
      const HWND editor = OpenCell(window, 0, c.column);
      if (c.first >= 0) ::SendMessageW(editor, EM_SETSEL, c.first, c.last);
      const bool ownMenu = c.column == kFieldPassword;
      if (ownMenu && (c.action == Action::kMenuCopy || c.action == Action::kMenuCut)) {
        driver.Choose({c.action == Action::kMenuCopy ? static_cast<UINT>(WM_COPY) : static_cast<UINT>(WM_CUT)});
      }
      Perform(editor, c.action, ownMenu);
      const Clipboard seen = ReadClipboard();
      EXPECT_EQ(CString(c.copied), seen.text);
      EXPECT_EQ(c.marked, seen.privacyMarks);
      EXPECT_EQ(CString(c.left), WindowText(editor));
      EXPECT_EQ(c.marked, IsSecretOnClipboardWatched() != FALSE);
      ::PostMessageW(editor, WM_KEYDOWN, VK_ESCAPE, 0);
      EXPECT_TRUE(PumpUntil(window.m_hWnd, [&] { return !::IsWindowVisible(editor); }));
      // What it showed is gone with it.
      EXPECT_EQ(CString(), WindowText(editor));
    }
  });
}

TEST_F(ClipboardTest, TheSearchFieldCopiesAsAnyText) {
  WithWindow([&](CVaultDlg& window) {
    const HWND search = ::GetDlgItem(window.m_hWnd, IDC_SEARCH);
    ::SetWindowTextW(search, L"银行");
    ::SendMessageW(search, EM_SETSEL, 0, -1);
    ::SendMessageW(search, WM_COPY, 0, 0);
    const Clipboard seen = ReadClipboard();
    EXPECT_EQ(CString(L"银行"), seen.text);
    EXPECT_FALSE(seen.privacyMarks);
    EXPECT_FALSE(IsSecretOnClipboardWatched());
  });
}

// ---- a clipboard that another program holds open ----------------------------------

// Another program's hold on the clipboard, from a thread of its own: open
// from construction until the hold is let go (at the latest on destruction).
class ClipboardHolder {
 public:
  ClipboardHolder()
      : m_opened(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_go(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    m_thread = ::CreateThread(nullptr, 0, Hold, this, 0, nullptr);
    ::WaitForSingleObject(m_opened, INFINITE);
  }
  ~ClipboardHolder() {
    LetGoAfter(0);
    ::WaitForSingleObject(m_thread, INFINITE);
    for (HANDLE handle : {m_thread, m_opened, m_go}) ::CloseHandle(handle);
  }
  ClipboardHolder(const ClipboardHolder&) = delete;
  ClipboardHolder& operator=(const ClipboardHolder&) = delete;

  bool holds() const { return m_holds; }
  // Closes the clipboard `milliseconds` from now.
  void LetGoAfter(DWORD milliseconds) {
    if (::WaitForSingleObject(m_go, 0) == WAIT_OBJECT_0) return;
    m_holdMilliseconds = milliseconds;
    ::SetEvent(m_go);
  }

 private:
  static DWORD WINAPI Hold(void* param) {
    auto* self = static_cast<ClipboardHolder*>(param);
    self->m_holds = ::OpenClipboard(nullptr) != FALSE;
    ::SetEvent(self->m_opened);
    ::WaitForSingleObject(self->m_go, INFINITE);
    // A hold of a given length, as a clipboard manager's: no condition to wait for.
    ::Sleep(self->m_holdMilliseconds);
    if (self->m_holds) ::CloseClipboard();
    return 0;
  }

  HANDLE m_opened;
  HANDLE m_go;
  HANDLE m_thread = nullptr;
  DWORD m_holdMilliseconds = 0;
  bool m_holds = false;
};

struct HeldCase {
  const char* name;
  int column;
  Action action;
  bool briefly;         // let go soon after the copy began, else only after it ended
  const wchar_t* left;  // the editor's text afterwards
};

void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

class HeldClipboardTest : public ClipboardTest, public ::testing::WithParamInterface<HeldCase> {};

// A clipboard held open for a moment is waited for; one held all the while
// takes nothing: the user is told so, what was on the clipboard stays, a cut
// removes nothing, and the edit goes on as it was.
TEST_P(HeldClipboardTest, ACopyWaitsAMomentForTheClipboardOrSaysNothingWasCopied) {
  const HeldCase& c = GetParam();
  const CString stored = c.column == 1 ? L"用户 alice" : L"p@ss 竹影";
  WithWindow([&](CVaultDlg& window) {
    CopyElsewhere(window.m_hWnd, L"earlier");
    const HWND editor = OpenCell(window, 0, c.column);
    {
      ClipboardHolder holder;
      ASSERT_TRUE(holder.holds());
      if (c.briefly) holder.LetGoAfter(100);
      const bool ownMenu = c.column == kFieldPassword;
      if (ownMenu && (c.action == Action::kMenuCopy || c.action == Action::kMenuCut)) {
        driver.Choose({c.action == Action::kMenuCopy ? static_cast<UINT>(WM_COPY) : static_cast<UINT>(WM_CUT)});
      }
      Perform(editor, c.action, ownMenu);
    }
    EXPECT_EQ(CString(c.briefly ? stored : L"earlier"), ReadClipboard().text);
    EXPECT_EQ(c.briefly, IsSecretOnClipboardWatched() != FALSE);
    const auto& boxes = DialogDriver::MessageBoxes();
    if (c.briefly) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(1u, boxes.size());
      EXPECT_EQ(CString(kNotCopiedMessage), boxes[0].text);
      EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), boxes[0].type);
    }
    EXPECT_TRUE(::IsWindowVisible(editor));
    EXPECT_EQ(editor, ::GetFocus());
    EXPECT_EQ(CString(c.left), WindowText(editor));
    ::PostMessageW(editor, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(PumpUntil(window.m_hWnd, [&] { return !::IsWindowVisible(editor); }));
  });
  CString kept;
  ASSERT_TRUE(g_pStore->ReadField(1, c.column, kept));
  EXPECT_EQ(stored, kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldClipboardTest,
                         ::testing::Values(HeldCase{"copy_held_a_moment", 2, Action::kCtrlC, true, L"p@ss 竹影"},
                                           HeldCase{"cut_held_a_moment", 1, Action::kCtrlX, true, L""},
                                           HeldCase{"copy_held_throughout", 2, Action::kCtrlC, false, L"p@ss 竹影"},
                                           HeldCase{"cut_held_throughout", 1, Action::kCtrlX, false, L"用户 alice"}),
                         [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// ---- taking it off again -----------------------------------------------------------

TEST_F(ClipboardTest, ASecretLeavesTheClipboardAfterTheDelay) {
  SetSecretClipboardDelay(300);
  WithWindow([&](CVaultDlg& window) {
    for (int column : {1, 2}) {
      Perform(OpenCell(window, 0, column), Action::kCopyMessage);
      EXPECT_FALSE(ClipboardEmpty());
      EXPECT_TRUE(PumpUntil(window.m_hWnd, ClipboardEmpty)) << "column " << column;
      EXPECT_FALSE(IsSecretOnClipboardWatched());
    }
  });
}

TEST_F(ClipboardTest, WhatWasCopiedSinceStaysAfterTheDelay) {
  SetSecretClipboardDelay(300);
  WithWindow([&](CVaultDlg& window) {
    Perform(OpenCell(window, 0, 2), Action::kCopyMessage);
    CopyElsewhere(window.m_hWnd, L"something else");
    EXPECT_TRUE(PumpUntil(window.m_hWnd, [] { return !IsSecretOnClipboardWatched(); }));
    EXPECT_EQ(CString(L"something else"), ReadClipboard().text);
  });
}

struct ExitCase {
  const char* name;
  int column;           // the cell copied from
  bool copyAfter;       // something else is copied afterwards
  const wchar_t* left;  // the clipboard's text once the window has closed; null: empty
};

void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

class ClipboardAtExitTest : public ClipboardTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ClipboardAtExitTest, ClosingTheWindowTakesOnlyTheSecretAway) {
  const ExitCase& c = GetParam();
  WithWindow([&](CVaultDlg& window) {
    Perform(OpenCell(window, 0, c.column), Action::kCtrlC);
    if (c.copyAfter) CopyElsewhere(window.m_hWnd, L"something else");
  });
  if (c.left) {
    EXPECT_EQ(CString(c.left), ReadClipboard().text);
  } else {
    EXPECT_TRUE(ClipboardEmpty());
  }
  EXPECT_FALSE(IsSecretOnClipboardWatched());
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipboardAtExitTest,
                         ::testing::Values(ExitCase{"password", 2, false, nullptr},
                                           ExitCase{"user_name", 1, false, nullptr},
                                           ExitCase{"name_stays", 0, false, L"网上银行"},
                                           ExitCase{"later_copy_stays", 2, true, L"something else"}),
                         [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

}  // namespace

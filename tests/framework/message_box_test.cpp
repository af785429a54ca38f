#include "framework/message_box.h"
#include "cstring_print.h"
#include "framework/front_window.h"
#include "framework/win_app.h"

#include <gtest/gtest.h>

#include <string>

namespace {

MessageBoxRequest g_last;
int g_calls = 0;

int Answer(const MessageBoxRequest& request) {
  g_last = request;
  ++g_calls;
  return (request.type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
}

TEST(MessageBoxTest, AppTitleIsTheExecutablesBaseName) { EXPECT_EQ(L"framework_tests", AfxGetAppTitle()); }

TEST(MessageBoxTest, HookReceivesTheBoxAsItWouldBeShown) {
  const MessageBoxHook before = AfxSetMessageBoxHook(&Answer);
  EXPECT_EQ(nullptr, before);

  struct Case {
    UINT type;
    UINT shownType;
    int answer;
  };
  const Case cases[] = {
      {MB_OK, MB_OK | MB_ICONEXCLAMATION, IDOK},
      {MB_YESNO, MB_YESNO | MB_ICONEXCLAMATION, IDNO},
      {MB_YESNO | MB_ICONQUESTION, MB_YESNO | MB_ICONQUESTION, IDNO},
      {MB_OK | MB_ICONINFORMATION, MB_OK | MB_ICONINFORMATION, IDOK},
      {MB_OK | MB_ICONSTOP, MB_OK | MB_ICONSTOP, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    g_calls = 0;
    EXPECT_EQ(c.answer, AfxMessageBox(L"密码错误", c.type));
    EXPECT_EQ(1, g_calls);
    EXPECT_EQ(L"密码错误", g_last.text);
    EXPECT_EQ(L"framework_tests", g_last.caption);
    EXPECT_EQ(c.shownType, g_last.type);
  }

  EXPECT_EQ(IDOK, AfxMessageBox(CString(L"文本")));
  EXPECT_EQ(L"文本", g_last.text);
  EXPECT_EQ(UINT(MB_OK | MB_ICONEXCLAMATION), g_last.type);

  EXPECT_EQ(&Answer, AfxSetMessageBoxHook(before));
}

// A visible top-level window of this thread, owned by `owner` (if any).
HWND ShowWindowOwnedBy(HWND owner) {
  return ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 100, owner, nullptr,
                           nullptr, nullptr);
}

TEST(MessageBoxTest, TheWindowInFrontIsTheLastOfTheModalChain) {
  const HWND main = ShowWindowOwnedBy(nullptr);
  const HWND dialog = ShowWindowOwnedBy(main);
  ::ShowWindow(dialog, SW_HIDE);
  EXPECT_EQ(main, AfxGetFrontWindow());
  // A modal dialog over the main window disables it.
  ::ShowWindow(dialog, SW_SHOWNA);
  ::EnableWindow(main, FALSE);
  EXPECT_EQ(dialog, AfxGetFrontWindow());
  // The application's main window is where the chain starts.
  CWnd mainWnd;
  ASSERT_TRUE(mainWnd.SubclassWindow(main));
  AfxGetApp()->m_pMainWnd = &mainWnd;
  const HWND stranger = ShowWindowOwnedBy(nullptr);
  EXPECT_EQ(dialog, AfxGetFrontWindow());
  ::EnableWindow(main, TRUE);
  EXPECT_EQ(main, AfxGetFrontWindow());
  AfxGetApp()->m_pMainWnd = nullptr;
  mainWnd.UnsubclassWindow();
  for (HWND window : {stranger, dialog, main}) ::DestroyWindow(window);
  EXPECT_EQ(nullptr, AfxGetFrontWindow());
}

// What a box saw of its owner while it was open.
struct OpenBox {
  HWND owner = nullptr;
  bool ownerEnabled = true;
  BOOL reportedOpen = FALSE;
};
OpenBox g_open;

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  wchar_t name[16] = {};
  ::GetClassNameW(window, name, 16);
  if (CString(name) != L"#32770" || !::IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// Answers the platform's box Yes once it is up; gives up (ending the box's
// loop) when none shows within about half a minute.
void CALLBACK AnswerShownBox(HWND, UINT, UINT_PTR timer, DWORD) {
  static int ticks = 0;
  HWND box = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
  if (box) {
    const HWND owner = ::GetWindow(box, GW_OWNER);
    g_open = {owner, ::IsWindowEnabled(owner) != FALSE, AfxIsMessageBoxOpen()};
    ::KillTimer(nullptr, timer);
    ticks = 0;
    ::PostMessageW(box, WM_COMMAND, IDYES, 0);
  } else if (++ticks > 3000) {
    ::KillTimer(nullptr, timer);
    ticks = 0;
    ::PostQuitMessage(0);
  }
}

int AnswerYes(const MessageBoxRequest& request) {
  g_open = {request.owner, ::IsWindowEnabled(request.owner) != FALSE, AfxIsMessageBoxOpen()};
  return IDYES;
}

TEST(MessageBoxTest, TheBoxBelongsToTheWindowInFrontWhichWaitsDisabled) {
  const HWND main = ShowWindowOwnedBy(nullptr);
  const HWND dialog = ShowWindowOwnedBy(main);
  ::EnableWindow(main, FALSE);
  for (const bool hooked : {false, true}) {
    SCOPED_TRACE(hooked ? "hook" : "the platform's box");
    g_open = {};
    if (hooked) {
      AfxSetMessageBoxHook(&AnswerYes);
    } else {
      ::SetTimer(nullptr, 0, 10, AnswerShownBox);
    }
    EXPECT_EQ(IDYES, AfxMessageBox(L"确认删除\"甲\"么?", MB_YESNO));
    AfxSetMessageBoxHook(nullptr);
    MSG quit;
    EXPECT_FALSE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "no box showed";
    EXPECT_EQ(dialog, g_open.owner);
    EXPECT_FALSE(g_open.ownerEnabled);
    EXPECT_TRUE(g_open.reportedOpen);
    EXPECT_TRUE(::IsWindowEnabled(dialog));
    EXPECT_FALSE(AfxIsMessageBoxOpen());
  }
  ::DestroyWindow(dialog);
  ::DestroyWindow(main);
}

// What the real box looked like: found on a thread timer from inside its
// own modal loop, measured, then closed.
struct ShownBox {
  RECT window{};
  RECT workArea{};
  CString text;
};
ShownBox g_shown;
int g_found = 0;

void CALLBACK MeasureBox(HWND, UINT, UINT_PTR, DWORD) {
  const HWND box = ::FindWindowW(L"#32770", L"framework_tests");
  if (!box || !::IsWindowVisible(box)) return;
  ++g_found;
  ::GetWindowRect(box, &g_shown.window);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &monitor);
  g_shown.workArea = monitor.rcWork;
  wchar_t text[4096] = {};
  ::GetDlgItemTextW(box, 0xFFFF, text, 4096);  // the box's text control
  g_shown.text = text;
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
}

CString WithoutLineBreaks(const CString& text) {
  CString result;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] != L'\n') result += text[i];
  }
  return result;
}

// Under Wine the platform's box grows as wide as the longest word of its text.
TEST(MessageBoxTest, RealBoxStaysWithinTheWorkAreaWhateverItsWords) {
  const std::wstring w60(60, L'W');
  const std::wstring path = L"C:\\users\\" + std::wstring(200, L'x') + L"\\AppData\\Roaming\\zarvik\\mydb.dat";
  const std::wstring texts[] = {
      L"确认修改\"" + w60 + L"…\"到\"" + w60 + L"…\"么?",
      L"密码文件已损坏，有些记录读不出来。\n\n文件位置：" + path + L"\n\n请先把这个文件复制一份另外保存。",
      std::wstring(3000, L'i'),
      std::wstring(120, L'竹'),
      L"短的 text",
  };
  for (const std::wstring& text : texts) {
    SCOPED_TRACE(text.size());
    g_found = 0;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, MeasureBox);
    EXPECT_EQ(IDOK, AfxMessageBox(text.c_str(), MB_OK));
    ::KillTimer(nullptr, timer);
    ASSERT_EQ(1, g_found);
    EXPECT_LE(g_shown.window.right - g_shown.window.left, g_shown.workArea.right - g_shown.workArea.left);
    EXPECT_EQ(WithoutLineBreaks(text.c_str()), WithoutLineBreaks(g_shown.text));  // nothing lost
  }
  // A text that fits is shown as it is.
  EXPECT_EQ(CString(L"短的 text"), g_shown.text);
}

// A box ended from outside (the vault's lock) is answered as a person who
// declines answers it: the platform's box through the click of its button,
// one answered by the hook whatever the hook says.
int EndThenSayYes(const MessageBoxRequest&) {
  AfxEndMessageBoxes();
  return IDYES;
}

// Ends the platform's box with AfxEndMessageBoxes once it shows. A box
// still up about half a minute later is closed by one of its buttons, and
// the test fails.
int g_ticksSinceEnded = -1;  // -1: not ended yet

void CALLBACK EndOnceShown(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
  if (!box) return;
  if (g_ticksSinceEnded < 0) {
    g_ticksSinceEnded = 0;
    AfxEndMessageBoxes();
    return;
  }
  if (++g_ticksSinceEnded < 3000) return;
  ADD_FAILURE() << "the ended box was still up";
  g_ticksSinceEnded = 0;
  for (int id : {IDCANCEL, IDNO, IDOK}) {
    if (const HWND button = ::GetDlgItem(box, id)) {
      ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
      return;
    }
  }
}

TEST(MessageBoxTest, AnEndedBoxIsAnsweredAsOneWhoDeclines) {
  const struct {
    UINT type;
    int answer;
  } cases[] = {
      {MB_YESNO, IDNO}, {MB_YESNOCANCEL, IDNO}, {MB_OKCANCEL, IDCANCEL}, {MB_RETRYCANCEL, IDCANCEL}, {MB_OK, IDOK}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    AfxSetMessageBoxHook(&EndThenSayYes);
    EXPECT_EQ(c.answer, AfxMessageBox(L"ended by the hook", c.type));
    AfxSetMessageBoxHook(nullptr);
    g_ticksSinceEnded = -1;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, EndOnceShown);
    EXPECT_EQ(c.answer, AfxMessageBox(L"ended while shown", c.type));
    ::KillTimer(nullptr, timer);
    EXPECT_FALSE(AfxIsMessageBoxOpen());
  }
}

}  // namespace

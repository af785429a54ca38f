// Modal dialogs on real windows under Wine: each test runs a dialog from an
// in-memory template and drives it with messages sent or posted from inside
// the dialog once it is up.
#include "framework/dialog.h"
#include "cstring_print.h"
#include "framework/dc.h"
#include "framework/static_ctrl.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

enum : int { IDC_TEXT = 101, IDC_NAME = 102, IDC_BUTTON = 103 };
constexpr UINT WM_RUN_SCRIPT = WM_APP + 1;
constexpr UINT WM_PING = WM_APP + 2;
constexpr UINT WM_PROBE = WM_APP + 7;
constexpr UINT_PTR kGiveUpTimer = 99;  // ends a dialog that a broken test left open
constexpr int kGaveUp = -2;

// A dialog template in memory: DLGTEMPLATE, then DLGITEMTEMPLATEs.
class DialogTemplate {
 public:
  DialogTemplate() {
    AddDword(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    AddDword(0);
    m_words.push_back(0);  // item count, raised by AddItem
    AddBox(0, 0, 200, 100);
    m_words.push_back(0);  // no menu
    m_words.push_back(0);  // standard dialog class
    AddString(L"测试");
    m_words.push_back(9);
    AddString(L"MS Shell Dlg");
  }

  void AddItem(WORD id, WORD classAtom, DWORD style, const wchar_t* text, short y) {
    if (m_words.size() % 2) m_words.push_back(0);  // items are DWORD-aligned
    AddDword(style | WS_CHILD | WS_VISIBLE);
    AddDword(0);
    AddBox(10, y, 120, 14);
    m_words.push_back(id);
    m_words.push_back(0xFFFF);
    m_words.push_back(classAtom);
    AddString(text);
    m_words.push_back(0);  // no creation data
    ++m_words[4];
  }

  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

 private:
  void AddDword(DWORD value) {
    m_words.push_back(LOWORD(value));
    m_words.push_back(HIWORD(value));
  }
  void AddBox(short x, short y, short cx, short cy) {
    for (short value : {x, y, cx, cy}) m_words.push_back(static_cast<WORD>(value));
  }
  void AddString(const wchar_t* text) {
    do m_words.push_back(*text);
    while (*text++);
  }

  std::vector<WORD> m_words;
};

const DialogTemplate& TestTemplate() {
  static const DialogTemplate dialog = [] {
    DialogTemplate t;
    t.AddItem(IDC_TEXT, 0x0082, SS_LEFT, L"文字", 5);                   // static
    t.AddItem(IDC_NAME, 0x0081, ES_AUTOHSCROLL | WS_TABSTOP, L"", 25);  // edit
    t.AddItem(IDC_BUTTON, 0x0080, BS_PUSHBUTTON | WS_TABSTOP, L"按钮", 45);
    t.AddItem(IDOK, 0x0080, BS_DEFPUSHBUTTON | WS_TABSTOP, L"确定", 65);
    t.AddItem(IDCANCEL, 0x0080, BS_PUSHBUTTON | WS_TABSTOP, L"取消", 80);
    return t;
  }();
  return dialog;
}

// A static control that records what reaches it through its message map.
class ProbeStatic : public CStatic {
 public:
  struct MouseEvent {
    UINT message;
    UINT flags;
    CPoint point;
  };
  int preSubclassCalls = 0;
  HWND handleAtPreSubclass = nullptr;
  std::vector<CString> textsSet;
  std::vector<MouseEvent> mouse;
  int paints = 0;
  int mouseLeaves = 0;
  CSize textExtent;

  void PreSubclassWindow() override {
    ++preSubclassCalls;
    handleAtPreSubclass = m_hWnd;
  }

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point) { mouse.push_back({WM_LBUTTONDOWN, flags, point}); }
  afx_msg void OnMouseMove(UINT flags, CPoint point) { mouse.push_back({WM_MOUSEMOVE, flags, point}); }
  afx_msg void OnMouseLeave() { ++mouseLeaves; }
  afx_msg LRESULT OnProbe(WPARAM, LPARAM) { return 0x1234; }
  afx_msg LRESULT OnSetText(WPARAM, LPARAM lParam) {
    textsSet.push_back(reinterpret_cast<const wchar_t*>(lParam));
    return Default();  // the static control still takes the text
  }
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    const HGDIOBJ previous = dc.SelectObject(*GetFont());
    textExtent = dc.GetTextExtent(L"竹影");
    dc.SelectObject(previous);
    ++paints;
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ProbeStatic, CStatic)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_PAINT()
  ON_WM_MOUSELEAVE()
  ON_MESSAGE(WM_PROBE, &ProbeStatic::OnProbe)
  ON_MESSAGE(WM_SETTEXT, &ProbeStatic::OnSetText)
END_MESSAGE_MAP()

// A dialog that runs `script` once it is up, and records what reaches it.
class ScriptDialog : public CDialog {
 public:
  ScriptDialog() { InitModalIndirect(TestTemplate().Get()); }

  std::function<void(ScriptDialog&)> script;
  std::function<void(ScriptDialog&, UINT_PTR)> onTimer;
  std::function<void(ScriptDialog&)> onInit;  // at the end of OnInitDialog
  RECT placeAtScript{};                       // where the window stood when the script began

  ProbeStatic text;
  HWND handleAtInit = nullptr;
  HWND handleAtDestroy = nullptr;
  LRESULT pingAnswerAtInit = 0;
  bool textAttachedAfterBaseInit = false;
  int loads = 0;
  int saves = 0;
  int okCalls = 0;
  int cancelCalls = 0;
  int buttonClicks = 0;
  std::vector<UINT_PTR> timers;

  BOOL OnInitDialog() override {
    handleAtInit = m_hWnd;
    pingAnswerAtInit = SendMessage(WM_PING);  // reaches the map only if the object is attached
    const BOOL result = CDialog::OnInitDialog();
    textAttachedAfterBaseInit = text.m_hWnd != nullptr && text.m_hWnd == ::GetDlgItem(m_hWnd, IDC_TEXT);
    SetTimer(kGiveUpTimer, 60000);
    PostMessage(WM_RUN_SCRIPT);
    if (onInit) onInit(*this);
    return result;
  }
  void OnOK() override {
    ++okCalls;
    CDialog::OnOK();
  }
  void OnCancel() override {
    ++cancelCalls;
    CDialog::OnCancel();
  }

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    ++(pDX->m_bSaveAndValidate ? saves : loads);
    DDX_Control(pDX, IDC_TEXT, text);
  }

  afx_msg LRESULT OnPing(WPARAM, LPARAM) { return 0x5A; }
  afx_msg LRESULT OnRunScript(WPARAM, LPARAM) {
    ::GetWindowRect(m_hWnd, &placeAtScript);
    if (script) script(*this);
    return 0;
  }
  afx_msg void OnTimer(UINT_PTR id) {
    if (id == kGiveUpTimer) {
      KillTimer(id);
      EndDialog(kGaveUp);
      return;
    }
    timers.push_back(id);
    if (onTimer) onTimer(*this, id);
  }
  afx_msg void OnButton() { ++buttonClicks; }
  afx_msg void OnNameClicked(NMHDR*, LRESULT* result) { *result = 5; }
  afx_msg void OnDestroy() {
    handleAtDestroy = m_hWnd;
    CDialog::OnDestroy();
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ScriptDialog, CDialog)
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_PING, &ScriptDialog::OnPing)
  ON_MESSAGE(WM_RUN_SCRIPT, &ScriptDialog::OnRunScript)
  ON_BN_CLICKED(IDC_BUTTON, &ScriptDialog::OnButton)
  ON_NOTIFY(NM_CLICK, IDC_NAME, &ScriptDialog::OnNameClicked)
END_MESSAGE_MAP()

TEST(DialogTest, InitDialogRunsWithTheObjectAttachedAndControlsBound) {
  ScriptDialog dialog;
  dialog.script = [](ScriptDialog& d) { d.EndDialog(IDRETRY); };
  ASSERT_EQ(IDRETRY, dialog.DoModal());

  EXPECT_NE(nullptr, dialog.handleAtInit);
  EXPECT_EQ(0x5A, dialog.pingAnswerAtInit);
  EXPECT_EQ(1, dialog.loads);  // CDialog::OnInitDialog loads the controls
  EXPECT_EQ(0, dialog.saves);
  EXPECT_TRUE(dialog.textAttachedAfterBaseInit);
  EXPECT_EQ(dialog.handleAtInit, dialog.handleAtDestroy);
  // The window is gone: dialog and control objects are detached.
  EXPECT_EQ(nullptr, dialog.m_hWnd);
  EXPECT_EQ(nullptr, dialog.text.m_hWnd);

  // A finished dialog can run again, binding its controls afresh.
  EXPECT_EQ(IDRETRY, dialog.DoModal());
  EXPECT_EQ(2, dialog.text.preSubclassCalls);
}

TEST(DialogTest, EndsWithTheResultOfHowItWasClosed) {
  struct Case {
    const char* name;
    std::function<void(ScriptDialog&)> close;
    INT_PTR result;
    int okCalls;
    int cancelCalls;
  };
  const auto keyToName = [](WPARAM key) {
    return [key](ScriptDialog& d) { ::PostMessageW(::GetDlgItem(d.m_hWnd, IDC_NAME), WM_KEYDOWN, key, 0); };
  };
  const Case cases[] = {
      {"IDOK command", [](ScriptDialog& d) { d.PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED)); }, IDOK, 1, 0},
      {"OK button clicked", [](ScriptDialog& d) { d.GetDlgItem(IDOK)->PostMessage(BM_CLICK); }, IDOK, 1, 0},
      {"Enter key", keyToName(VK_RETURN), IDOK, 1, 0},
      {"IDCANCEL command", [](ScriptDialog& d) { d.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)); },
       IDCANCEL, 0, 1},
      {"Esc key", keyToName(VK_ESCAPE), IDCANCEL, 0, 1},
      {"window closed", [](ScriptDialog& d) { d.PostMessage(WM_CLOSE); }, IDCANCEL, 0, 1},
      {"EndDialog", [](ScriptDialog& d) { d.EndDialog(77); }, 77, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptDialog dialog;
    dialog.script = c.close;
    EXPECT_EQ(c.result, dialog.DoModal());
    EXPECT_EQ(c.okCalls, dialog.okCalls);
    EXPECT_EQ(c.cancelCalls, dialog.cancelCalls);
    EXPECT_EQ(c.okCalls, dialog.saves);  // OnOK saves the controls first
  }
}

// A dialog that does not place itself opens centred over its owner, or
// over the screen's work area when it has none.
TEST(DialogTest, OpensCentredUnlessItPlacesItself) {
  RECT work{};
  ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  const auto expectCentredOn = [](const RECT& outer, const RECT& inner) {
    EXPECT_NEAR(outer.left + outer.right, inner.left + inner.right, 2);
    EXPECT_NEAR(outer.top + outer.bottom, inner.top + inner.bottom, 2);
  };

  ScriptDialog owned;
  owned.script = [](ScriptDialog& d) { d.EndDialog(IDOK); };
  ScriptDialog owner;
  owner.script = [&](ScriptDialog& d) {
    EXPECT_EQ(IDOK, owned.DoModal());
    d.EndDialog(IDOK);
  };
  ASSERT_EQ(IDOK, owner.DoModal());
  expectCentredOn(work, owner.placeAtScript);
  expectCentredOn(owner.placeAtScript, owned.placeAtScript);

  ScriptDialog placed;
  placed.onInit = [](ScriptDialog& d) { ::SetWindowPos(d.m_hWnd, nullptr, 3, 4, 0, 0, SWP_NOSIZE | SWP_NOZORDER); };
  placed.script = [](ScriptDialog& d) { d.EndDialog(IDOK); };
  ASSERT_EQ(IDOK, placed.DoModal());
  EXPECT_EQ(3, placed.placeAtScript.left);
  EXPECT_EQ(4, placed.placeAtScript.top);
}

TEST(DialogTest, TimerMessagesReachTheMappedHandler) {
  ScriptDialog dialog;
  dialog.script = [](ScriptDialog& d) { d.SetTimer(7, 1); };
  dialog.onTimer = [](ScriptDialog& d, UINT_PTR id) {
    d.KillTimer(id);
    d.EndDialog(IDRETRY);
  };
  EXPECT_EQ(IDRETRY, dialog.DoModal());
  EXPECT_EQ(std::vector<UINT_PTR>{7}, dialog.timers);
}

TEST(DialogTest, BoundControlGetsItsMappedMessagesAndKeepsItsOwnBehaviour) {
  ScriptDialog dialog;
  dialog.script = [](ScriptDialog& d) {
    const HWND text = ::GetDlgItem(d.m_hWnd, IDC_TEXT);
    ProbeStatic& probe = d.text;
    EXPECT_EQ(text, probe.m_hWnd);
    EXPECT_EQ(&probe, d.GetDlgItem(IDC_TEXT));
    EXPECT_EQ(1, probe.preSubclassCalls);
    EXPECT_EQ(text, probe.handleAtPreSubclass);

    // Mapped, then passed on with Default(): the handler sees the text and
    // the static control keeps it.
    ::SendMessageW(text, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"新文本"));
    probe.SetWindowText(L"竹影");
    ASSERT_EQ(2u, probe.textsSet.size());
    EXPECT_EQ(L"新文本", probe.textsSet[0]);
    EXPECT_EQ(L"竹影", probe.textsSet[1]);
    CString shown;
    probe.GetWindowText(shown);
    EXPECT_EQ(L"竹影", shown);
    // Unmapped: the static control's own procedure answers.
    EXPECT_EQ(2, ::SendMessageW(text, WM_GETTEXTLENGTH, 0, 0));
    EXPECT_EQ(DLGC_STATIC, ::SendMessageW(text, WM_GETDLGCODE, 0, 0));

    // Typed arguments, signed coordinates included.
    ::SendMessageW(text, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(-5, 7));
    ::SendMessageW(text, WM_MOUSEMOVE, 0, MAKELPARAM(300, -1));
    ASSERT_EQ(2u, probe.mouse.size());
    EXPECT_EQ(UINT(WM_LBUTTONDOWN), probe.mouse[0].message);
    EXPECT_EQ(UINT(MK_LBUTTON | MK_SHIFT), probe.mouse[0].flags);
    EXPECT_EQ(CPoint(-5, 7), probe.mouse[0].point);
    EXPECT_EQ(UINT(WM_MOUSEMOVE), probe.mouse[1].message);
    EXPECT_EQ(CPoint(300, -1), probe.mouse[1].point);
    EXPECT_EQ(0x1234, ::SendMessageW(text, WM_PROBE, 0, 0));
    EXPECT_EQ(0, ::SendMessageW(text, WM_MOUSELEAVE, 0, 0));
    EXPECT_EQ(1, probe.mouseLeaves);

    // Painted once shown (a modal dialog shows itself only when its queue
    // first runs empty; this runs before that).
    EXPECT_FALSE(::IsWindowVisible(text));
    d.ShowWindow(SW_SHOW);
    ::RedrawWindow(text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(1, probe.paints);
    EXPECT_GT(probe.textExtent.cx, 0);
    EXPECT_GT(probe.textExtent.cy, 0);

    // Bound once: later exchanges and other objects leave it as it is.
    d.UpdateData(TRUE);
    d.UpdateData(FALSE);
    EXPECT_EQ(1, probe.preSubclassCalls);

    // Detached, the control is back to its own procedure alone.
    EXPECT_EQ(text, probe.UnsubclassWindow());
    EXPECT_EQ(nullptr, probe.m_hWnd);
    EXPECT_EQ(0, ::SendMessageW(text, WM_PROBE, 0, 0));
    ::SendMessageW(text, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"后来"));
    EXPECT_EQ(2u, probe.textsSet.size());
    EXPECT_EQ(2, ::SendMessageW(text, WM_GETTEXTLENGTH, 0, 0));
    EXPECT_EQ(DLGC_STATIC, ::SendMessageW(text, WM_GETDLGCODE, 0, 0));
    EXPECT_NE(reinterpret_cast<LONG_PTR>(&ZarvikWindowProcedure), ::GetWindowLongPtrW(text, GWLP_WNDPROC));

    // And can be attached again.
    EXPECT_TRUE(probe.SubclassDlgItem(IDC_TEXT, &d));
    EXPECT_EQ(2, probe.preSubclassCalls);
    EXPECT_EQ(0x1234, ::SendMessageW(text, WM_PROBE, 0, 0));
    d.EndDialog(IDRETRY);
  };
  EXPECT_EQ(IDRETRY, dialog.DoModal());
  EXPECT_EQ(nullptr, dialog.text.m_hWnd);
}

TEST(DialogTest, CommandsNotificationsAndPlainChildren) {
  CFont bigFont;  // outlives the dialog that uses it
  ScriptDialog dialog;
  dialog.script = [&bigFont](ScriptDialog& d) {
    // BN_CLICKED from the button; other notification codes are not bound.
    ::SendMessageW(::GetDlgItem(d.m_hWnd, IDC_BUTTON), BM_CLICK, 0, 0);
    EXPECT_EQ(1, d.buttonClicks);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BUTTON, BN_DOUBLECLICKED));
    EXPECT_EQ(1, d.buttonClicks);

    // WM_NOTIFY: the handler's result is the message's result.
    struct NotifyCase {
      UINT_PTR id;
      UINT code;
      LRESULT result;
    };
    const NotifyCase notifications[] = {
        {IDC_NAME, UINT(NM_CLICK), 5}, {IDC_NAME, UINT(NM_DBLCLK), 0}, {IDC_BUTTON, UINT(NM_CLICK), 0}};
    for (const NotifyCase& n : notifications) {
      NMHDR header{::GetDlgItem(d.m_hWnd, static_cast<int>(n.id)), n.id, n.code};
      EXPECT_EQ(n.result, d.SendMessage(WM_NOTIFY, n.id, reinterpret_cast<LPARAM>(&header)))
          << n.id << " " << static_cast<int>(n.code);
    }

    // A child no object is bound to gets a wrapper, the same one each time.
    const HWND nameWindow = ::GetDlgItem(d.m_hWnd, IDC_NAME);
    CWnd* name = d.GetDlgItem(IDC_NAME);
    ASSERT_NE(nullptr, name);
    EXPECT_EQ(nameWindow, name->GetSafeHwnd());
    EXPECT_EQ(name, d.GetDlgItem(IDC_NAME));
    EXPECT_EQ(nullptr, d.GetDlgItem(999));
    name->SetWindowText(L"用户甲");
    CString typed;
    name->GetWindowText(typed);
    EXPECT_EQ(L"用户甲", typed);
    name->EnableWindow(FALSE);
    EXPECT_FALSE(::IsWindowEnabled(nameWindow));

    // Fonts: the dialog's font, enlarged, given to the edit control.
    CFont* dialogFont = d.GetFont();
    ASSERT_NE(nullptr, dialogFont);
    LOGFONTW wanted{};
    ASSERT_EQ(int(sizeof(LOGFONTW)), dialogFont->GetLogFont(&wanted));
    wanted.lfHeight *= 2;
    ASSERT_TRUE(bigFont.CreateFontIndirect(&wanted));
    EXPECT_FALSE(bigFont.CreateFontIndirect(&wanted));  // already holds one
    name->SetFont(&bigFont);
    CFont* nameFont = name->GetFont();
    ASSERT_NE(nullptr, nameFont);
    EXPECT_EQ(bigFont.m_hObject, nameFont->m_hObject);
    LOGFONTW got{};
    nameFont->GetLogFont(&got);
    EXPECT_EQ(wanted.lfHeight, got.lfHeight);
    EXPECT_STREQ(wanted.lfFaceName, got.lfFaceName);

    CClientDC dc(name);
    const HGDIOBJ previous = dc.SelectObject(bigFont);
    const CSize big = dc.GetTextExtent(L"竹影");
    dc.SelectObject(*dialogFont);
    const CSize small = dc.GetTextExtent(L"竹影");
    dc.SelectObject(previous);
    EXPECT_GT(big.cy, small.cy);
    d.EndDialog(IDRETRY);
  };
  EXPECT_EQ(IDRETRY, dialog.DoModal());
}

// Programming errors in the framework's use end the process loudly rather
// than fail quietly.
TEST(DialogDeathTest, RulesOfUseAreChecked) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  const HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, window);
  ProbeStatic attached;
  ASSERT_TRUE(attached.SubclassWindow(window));
  ProbeStatic other;
  EXPECT_DEATH(other.SubclassWindow(window), "attached to an object already");
  const HWND second = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_DEATH(attached.SubclassWindow(second), "attached to a window already");
  ::DestroyWindow(second);
  ::DestroyWindow(window);

  ScriptDialog dialog;
  dialog.script = [](ScriptDialog& d) {
    EXPECT_DEATH(d.DoModal(), "running already");
    d.EndDialog(IDOK);
  };
  EXPECT_EQ(IDOK, dialog.DoModal());
  CDialog noTemplate;
  EXPECT_DEATH(noTemplate.DoModal(), "no template");
}

}  // namespace

// The about box and the link label: texts, the clickable area of a link,
// the cursor, and the shell's "open" on the link's target.
#include "res/resource.h"
#include "ui/about_dlg.h"
#include "ui/ui_fixture.h"
#include "ui/ui_texts.h"
#include "zarvik_settings.h"

namespace {

using AboutBoxTest = UiTest;

void Press(HWND link, int x, int y) {
  ::SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  ::SendMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void Move(HWND link, int x, int y) { ::SendMessageW(link, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }

// The extent of the link's text in its parent's font, underlined.
SIZE TextExtent(HWND link) {
  LOGFONTW logFont{};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(::GetParent(link), WM_GETFONT, 0, 0)), sizeof logFont, &logFont);
  logFont.lfUnderline = TRUE;
  HFONT font = ::CreateFontIndirectW(&logFont);
  HDC dc = ::GetDC(link);
  HGDIOBJ previous = ::SelectObject(dc, font);
  const CString text = WindowText(link);
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text, text.GetLength(), &size);
  ::SelectObject(dc, previous);
  ::ReleaseDC(link, dc);
  ::DeleteObject(font);
  return size;
}

TEST_F(AboutBoxTest, ShowsTheProductTheLinksAndTheLicence) {
  driver.Then([&](HWND dlg) {
    EXPECT_EQ(CString(L"关于竹影保险箱"), WindowText(dlg));
    EXPECT_EQ(CString(ZARVIK_WEB_ADDRESS), GetText(dlg, IDC_WEB_LINK));
    EXPECT_EQ(CString(ZARVIK_SUPPORT_ADDRESS), GetText(dlg, IDC_MAIL_LINK));
    EXPECT_EQ(CString(kLicenceText), GetText(dlg, IDC_LICENCE));
    const LONG_PTR licenceStyle = ::GetWindowLongPtrW(::GetDlgItem(dlg, IDC_LICENCE), GWL_STYLE);
    EXPECT_TRUE(licenceStyle & ES_READONLY);
    EXPECT_TRUE(licenceStyle & ES_MULTILINE);
    EXPECT_EQ(::GetDlgItem(dlg, IDOK), ::GetFocus());
    // The links now take mouse messages themselves.
    EXPECT_TRUE(::GetWindowLongPtrW(::GetDlgItem(dlg, IDC_WEB_LINK), GWL_STYLE) & SS_NOTIFY);
    Click(dlg, IDOK);
  });
  CAboutDlg about;
  EXPECT_EQ(IDOK, about.DoModal());
}

TEST_F(AboutBoxTest, OnlyTheTextOfALinkIsClickable) {
  SIZE extent{};
  driver.Then([&](HWND dlg) {
    HWND web = ::GetDlgItem(dlg, IDC_WEB_LINK);
    HWND mail = ::GetDlgItem(dlg, IDC_MAIL_LINK);
    ::RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    extent = TextExtent(web);
    RECT control{};
    ::GetClientRect(web, &control);
    EXPECT_LT(extent.cx, control.right);  // room right of the text inside the control
    const int cx = extent.cx, cy = extent.cy;
    Press(web, cx, 0);           // right edge: outside
    Press(web, 0, cy);           // bottom edge: outside
    Press(web, cx + 3, cy / 2);  // right of the text, inside the control
    EXPECT_TRUE(DialogDriver::ShellTargets().empty());
    Press(web, 0, 0);            // top-left pixel
    Press(web, cx - 1, cy - 1);  // bottom-right pixel inside
    ::RedrawWindow(mail, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Press(mail, 1, 1);
    CloseDialog(dlg);
  });
  CAboutDlg about;
  about.DoModal();
  ASSERT_GT(extent.cx, 0);
  const std::vector<CString> expected{ZARVIK_WEB_ADDRESS, ZARVIK_WEB_ADDRESS,
                                      CString(L"mailto:") + ZARVIK_SUPPORT_ADDRESS};
  EXPECT_EQ(expected, DialogDriver::ShellTargets());
}

TEST_F(AboutBoxTest, HandCursorFromTheSecondMoveOverTheText) {
  HCURSOR wait = ::LoadCursorW(nullptr, IDC_WAIT);
  HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND);
  HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
  driver.Then([&](HWND dlg) {
    HWND web = ::GetDlgItem(dlg, IDC_WEB_LINK);
    ::RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const SIZE extent = TextExtent(web);
    ::SetCursor(wait);
    Move(web, 1, 1);  // first move: arms leave-tracking only
    EXPECT_EQ(wait, ::GetCursor());
    Move(web, 2, 1);
    EXPECT_EQ(hand, ::GetCursor());
    Move(web, extent.cx + 2, 1);  // beside the text
    EXPECT_EQ(arrow, ::GetCursor());
    Move(web, 1, 1);
    EXPECT_EQ(hand, ::GetCursor());
    ::SendMessageW(web, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(arrow, ::GetCursor());
    ::SetCursor(wait);
    Move(web, 1, 1);  // back again: tracking is armed anew first
    EXPECT_EQ(wait, ::GetCursor());
    Move(web, 1, 1);
    EXPECT_EQ(hand, ::GetCursor());
    CloseDialog(dlg);
  });
  CAboutDlg about;
  about.DoModal();
}

}  // namespace

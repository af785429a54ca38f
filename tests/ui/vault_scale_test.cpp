// The main window at the system DPI: its pixel figures, written for 96 DPI,
// scaled by the DPI over 96; the window centred on the screen and its
// dialogs over it. These tests run at 96 DPI with the other window tests,
// and at 144 DPI in a prefix of their own, which names its DPI in
// ZARVIK_TEST_DPI.
#include "ui/dpi_scale.h"
#include "ui/generated_text_width.h"
#include "ui/password_generator.h"
#include "ui/vault_window_run.h"
#include "ui/vault_window_view.h"

#include <cstdlib>
#include <string>

namespace {

// `inner` is centred on `outer`, give or take the pixel that halving loses.
void ExpectCentredOn(const RECT& outer, const RECT& inner) {
  EXPECT_NEAR(Centre(outer).x, Centre(inner).x, 1);
  EXPECT_NEAR(Centre(outer).y, Centre(inner).y, 1);
}

class ScaledWindowTest : public VaultWindowRun {};

TEST_F(ScaledWindowTest, ColumnsRowsAndTheOpenEditorFollowTheSystemDpi) {
  ASSERT_EQ(TestDpi(), SystemDpi());
  Store({{L"工商银行网上银行", L"alice@example.com"}, {L"乙", L"b"}});
  driver
      .Then([](HWND dlg) {
        HWND list = ListOf(dlg);
        for (int column = 0; column < 3; ++column) EXPECT_EQ(AtTestDpi(120), ListView_GetColumnWidth(list, column));
        int imageWidth = 0;
        int imageHeight = 0;
        ImageList_GetIconSize(ListView_GetImageList(list, LVSIL_SMALL), &imageWidth, &imageHeight);
        EXPECT_EQ(AtTestDpi(32), imageHeight);
        const RECT row = CellRect(list, 0, 0);
        EXPECT_EQ(AtTestDpi(32) + 1, row.bottom - row.top);  // and the grid line
        const RECT cell = CellRect(list, 0, 1);
        PostClick(list, Centre(cell), false);
      })
      .ThenOnSame([](HWND dlg) {
        HWND list = ListOf(dlg);
        HWND editor = VisibleEditor(dlg);
        ASSERT_NE(nullptr, editor);
        const RECT cell = CellRect(list, 0, 1);
        const RECT edit = EditorRectInList(editor, list);
        EXPECT_EQ(cell.left + AtTestDpi(1), edit.left);
        EXPECT_EQ(edit.left + AtTestDpi(120), edit.right);
        EXPECT_EQ(cell.top, edit.top);
        EXPECT_EQ(cell.bottom, edit.bottom);
        EXPECT_EQ(CString(L"alice@example.com"), WindowText(editor));

        // The stored user name stands whole on the editor's first line, in view.
        EXPECT_EQ(1, ::SendMessageW(editor, EM_GETLINECOUNT, 0, 0));
        EXPECT_EQ(0, ::SendMessageW(editor, EM_GETFIRSTVISIBLELINE, 0, 0));
        RECT text{};
        ::SendMessageW(editor, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
        const HDC dc = ::GetDC(editor);
        const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(editor, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc, &metrics);
        ::SelectObject(dc, old);
        ::ReleaseDC(editor, dc);
        const LRESULT first = ::SendMessageW(editor, EM_POSFROMCHAR, 0, 0);
        EXPECT_LE(text.top, static_cast<short>(HIWORD(first)));
        EXPECT_LE(static_cast<short>(HIWORD(first)) + metrics.tmHeight, text.bottom);
        CloseDialog(dlg);
      });
  RunWindow();
}

TEST_F(ScaledWindowTest, TheWindowOpensCentredOnTheScreenAndItsDialogsOverIt) {
  Store({});
  RECT work{};
  ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  RECT window{};
  std::vector<RECT> dialogs;
  const DialogDriver::Step note = [&](HWND dlg) {
    dialogs.push_back(WindowRect(dlg));
    CloseDialog(dlg);
  };
  driver
      .Then([&](HWND dlg) {
        window = WindowRect(dlg);
        Click(dlg, IDC_ABOUT);
        Click(dlg, IDC_CHANGE_LOGIN_PASSWORD);
        CloseDialog(dlg);
      })
      .Then(note)
      .Then(note);
  RunWindow();
  ExpectCentredOn(work, window);
  ASSERT_EQ(2u, dialogs.size());
  for (const RECT& dialog : dialogs) ExpectCentredOn(window, dialog);
}

// The password column's editor shows a generated password of the default
// length whole, on its one line over the cell's row, even one of the widest
// character alone: it grows to the right as far as its text needs.
TEST_F(ScaledWindowTest, TheOpenPasswordEditorShowsAGeneratedPasswordWhole) {
  Store({{L"网上银行", L"alice"}});
  driver
      .Then([](HWND dlg) {
        HWND list = ListOf(dlg);
        PostClick(list, Centre(CellRect(list, 0, kFieldPassword)), false);
      })
      .ThenOnSame([](HWND dlg) {
        HWND list = ListOf(dlg);
        HWND editor = VisibleEditor(dlg);
        ASSERT_NE(nullptr, editor);
        // The stored password is short: the editor is as wide as its column.
        const RECT opened = EditorRectInList(editor, list);
        EXPECT_EQ(opened.left + AtTestDpi(120), opened.right);
        std::vector<std::wstring> passwords{std::wstring(kDefaultGeneratedLength, WidestGeneratedCharacter(editor))};
        for (int i = 0; i < 20; ++i) {
          GeneratedPassword password;
          ASSERT_TRUE(GeneratePassword(GeneratorChoices{}, password));
          passwords.emplace_back(password.text);
        }
        const RECT cell = CellRect(list, 0, kFieldPassword);
        for (const std::wstring& password : passwords) {
          // As the generator's 使用 puts it in, or a paste over the text.
          ::SendMessageW(editor, EM_SETSEL, 0, -1);
          ::SendMessageW(editor, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(password.c_str()));
          EXPECT_EQ(1, ::SendMessageW(editor, EM_GETLINECOUNT, 0, 0)) << password;
          RECT text{};
          ::SendMessageW(editor, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
          const int last = static_cast<int>(password.size()) - 1;
          const LRESULT end = ::SendMessageW(editor, EM_POSFROMCHAR, static_cast<WPARAM>(last), 0);
          SIZE size{};
          const HDC dc = ::GetDC(editor);
          const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(editor, WM_GETFONT, 0, 0)));
          ::GetTextExtentPoint32W(dc, &password[last], 1, &size);
          ::SelectObject(dc, old);
          ::ReleaseDC(editor, dc);
          EXPECT_LE(static_cast<short>(LOWORD(end)) + size.cx, text.right) << password;
          EXPECT_GE(static_cast<short>(LOWORD(::SendMessageW(editor, EM_POSFROMCHAR, 0, 0))), text.left) << password;
          // On the cell's row, from its left edge, within the list.
          const RECT edit = EditorRectInList(editor, list);
          EXPECT_EQ(cell.left + AtTestDpi(1), edit.left);
          EXPECT_EQ(cell.top, edit.top);
          EXPECT_EQ(cell.bottom, edit.bottom);
          RECT client{};
          ::GetClientRect(list, &client);
          EXPECT_LE(edit.right, client.right);
        }
        ::SetWindowTextW(editor, L"");
        ::PostMessageW(editor, WM_KEYDOWN, VK_ESCAPE, 1);
      })
      .ThenOnSame([](HWND dlg) { CloseDialog(dlg); });
  RunWindow();
}

}  // namespace

// The change question quotes a stored value and the new text; neither is
// left behind in memory let go once the question is answered.
#include "framework/message_box.h"
#include "support/freed_blocks.h"
#include "ui/cell_edit.h"
#include "ui/record_commit.h"
#include "ui/ui_fixture.h"
#include "ui/vault_dlg.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int AnswerNo(const MessageBoxRequest&) { return IDNO; }

struct QuoteCase {
  const char* name;
  std::wstring stored;  // the password stored, and quoted by the question
  std::wstring typed;   // the new text typed over it
  bool watchTyped;      // which of the two is looked for
};

void PrintTo(const QuoteCase& c, std::ostream* out) { *out << c.name; }

class ChangeQuestionCopiesTest : public UiTest, public ::testing::WithParamInterface<QuoteCase> {};

TEST_P(ChangeQuestionCopiesTest, NeitherQuotedTextIsLeftInMemoryLetGo) {
  const QuoteCase& c = GetParam();
  g_pStore = new CPasswordStore(g_strDbPath, L"pw");
  ASSERT_TRUE(g_pStore->WriteMarker());
  g_pStore->InsertRecord(L"alpha", L"u1", c.stored.c_str());
  const MessageBoxHook previous = AfxSetMessageBoxHook(AnswerNo);
  // Whatever the question quoted: the first 40 units of each text.
  const std::wstring& watched = c.watchTyped ? c.typed : c.stored;
  const std::string pattern = bytesOf(watched.substr(0, 40).c_str());
  int found = -1;
  CVaultDlg window;
  driver.Then([&](HWND dialog) {
    PumpQueued(dialog);
    const HWND editor = FindCellEditor(&window.m_list, 2)->m_hWnd;
    ::PostMessageW(editor, WM_BEGINCELLEDIT, 0, 2);
    PumpQueued(dialog);
    ::SetWindowTextW(editor, c.typed.c_str());
    {
      FreedCopies copies(pattern);
      ::PostMessageW(editor, WM_KEYDOWN, VK_RETURN, 0);
      PumpQueued(dialog);
      found = copies.count();
    }
    CloseDialog(dialog);
  });
  window.DoModal();
  AfxSetMessageBoxHook(previous);
  EXPECT_EQ(0, found);
}

INSTANTIATE_TEST_SUITE_P(Quotes, ChangeQuestionCopiesTest,
                         ::testing::Values(QuoteCase{"short_stored", L"old-Pa55-竹影-short", L"new-text", false},
                                           QuoteCase{"long_stored", L"old-Pa55-竹影-long-" + std::wstring(70, L'q'),
                                                     L"new-text", false},
                                           QuoteCase{"typed", L"old", L"typed-Pa55-竹影-new", true}),
                         [](const ::testing::TestParamInfo<QuoteCase>& info) { return info.param.name; });

}  // namespace

// A message box lets go of no copy of its text unwiped: a question may
// quote a password.
#include "framework/message_box.h"
#include "framework/message_box_text.h"
#include "support/freed_blocks.h"

#include <gtest/gtest.h>

namespace {

const wchar_t kSecret[] = L"quoted-Pa55word-竹影-0042";

int AnswerYes(const MessageBoxRequest&) { return IDYES; }

// The secret first, then many words: the broken text grows long after it
// holds the secret.
CString LongQuestion() {
  CString text;
  text.Format(L"确认修改\"%s\"到\"x\"么?", kSecret);
  for (int i = 0; i < 200; ++i) text += L" word";
  return text;
}

TEST(MessageBoxCopiesTest, TheBoxWipesItsCopiesOfItsText) {
  const MessageBoxHook previous = AfxSetMessageBoxHook(AnswerYes);
  CString text = LongQuestion();
  {
    FreedCopies copies(bytesOf(kSecret));
    EXPECT_EQ(IDYES, AfxMessageBox(text, MB_YESNO));
    EXPECT_EQ(IDYES, AfxMessageBox(text.GetString(), MB_YESNO));
    EXPECT_EQ(0, copies.count());
  }
  text.SecureEmpty();
  AfxSetMessageBoxHook(previous);
}

TEST(MessageBoxCopiesTest, BreakingLongWordsLeavesNoPartOfTheTextBehind) {
  CString text = LongQuestion();
  const HDC dc = ::GetDC(nullptr);
  ASSERT_NE(nullptr, dc);
  {
    FreedCopies copies(bytesOf(kSecret));
    CString narrow = BreakLongWords(text, dc, 40);  // every few words a line break
    EXPECT_NE(text, narrow);
    narrow.SecureEmpty();
    CString shown = BreakLongWordsForMessageBox(text, nullptr);
    shown.SecureEmpty();
    EXPECT_EQ(0, copies.count());
  }
  ::ReleaseDC(nullptr, dc);
  text.SecureEmpty();
}

}  // namespace

#include "framework/message_box.h"
#include "cstring_print.h"

#include <gtest/gtest.h>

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

}  // namespace

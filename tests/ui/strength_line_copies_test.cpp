// The strength line measures the new login password at every keystroke, and
// OK measures it once more: none of those measurements lets go of a copy of
// the password unwiped.
#include "res/resource.h"
#include "support/freed_blocks.h"
#include "ui/set_password_dlg.h"
#include "ui/ui_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Watched without their first character: a text emptied, not wiped, keeps
// the rest of it.
const wchar_t kPassword[] = L"Zq8-freed-Lute-77竹影mirror";

struct WatchCase {
  const char* name;
  std::string pattern;
};

void PrintTo(const WatchCase& c, std::ostream* out) { *out << c.name; }

class StrengthLineCopiesTest : public UiTest, public ::testing::WithParamInterface<WatchCase> {};

TEST_P(StrengthLineCopiesTest, TypingAndOkLeaveNoCopyInMemoryLetGo) {
  int found = -1;
  driver.Then([&](HWND dlg) {
    FreedCopies copies(GetParam().pattern);
    const HWND field = ::GetDlgItem(dlg, IDC_SET_PASSWORD);
    for (const wchar_t* c = kPassword; *c; ++c) ::SendMessageW(field, WM_CHAR, *c, 1);
    SetText(dlg, IDC_REPEAT_PASSWORD, kPassword);
    Click(dlg, IDOK);  // strong enough to be taken without a question
    found = copies.count();
  });
  EXPECT_EQ(IDOK, CSetPasswordDlg().DoModal());
  EXPECT_EQ(0, found);
}

INSTANTIATE_TEST_SUITE_P(Texts, StrengthLineCopiesTest,
                         ::testing::Values(WatchCase{"Utf16", bytesOf(kPassword + 1)},
                                           WatchCase{"Utf8", "q8-freed-Lute-77\xe7\xab\xb9\xe5\xbd\xb1mirror"},
                                           WatchCase{"Utf8AsciiRun", "q8-freed-Lute-77"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

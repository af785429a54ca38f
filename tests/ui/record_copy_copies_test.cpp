// A user name or password copied from the list (record_copy.h) is read from
// the store for the copy alone: no block let go afterwards still holds it.
#include "res/resource.h"
#include "support/freed_blocks.h"
#include "ui/clipboard_guard.h"
#include "ui/ui_fixture.h"
#include "ui/vault_dlg.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CopyCase {
  const char* name;
  UINT command;
  // Says where the test puts the secret, so it has to be the field that command copies; the other
  // field gets a one-letter filler.
  int field;
};

void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }

class RecordCopyCopiesTest : public UiTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(RecordCopyCopiesTest, TheValueReadForTheCopyIsNotLeftInMemoryLetGo) {
  const CopyCase& c = GetParam();
  // Sixty characters, too long for the string's internal buffer, so a copy held in a std::wstring
  // lies in a heap block.
  const std::wstring secret = L"copied-once-Pa55-竹影-" + std::wstring(40, L'x');
  g_pStore = new CPasswordStore(g_strDbPath, L"pw");
  ASSERT_TRUE(g_pStore->WriteMarker());
  ASSERT_GT(g_pStore->InsertRecord(L"alpha", c.field == kFieldUserName ? secret.c_str() : L"u",
                                   c.field == kFieldPassword ? secret.c_str() : L"p"),
            0);
  // Starts at -1 so that a driver step that never ran fails the check for 0 below.
  int found = -1;
  bool copied = false;
  CVaultDlg window;
  driver.Then([&](HWND dialog) {
    PumpQueued(dialog);
    const HWND list = ::GetDlgItem(dialog, IDC_RECORD_LIST);
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    {
      // Watches from here, after the insert and the selection, so that only blocks freed during
      // the copy count.
      FreedCopies copies(bytesOf(secret.c_str()));
      ::SendMessageW(dialog, WM_COMMAND, c.command, 0);
      // Still inside the watch: blocks freed by messages the command posted count too.
      PumpQueued(dialog);
      found = copies.count();
    }
    // Without this, a command that copied nothing would pass with 0 copies found.
    copied = IsSecretOnClipboardWatched() != FALSE;
    CloseDialog(dialog);
  });
  window.DoModal();
  EXPECT_TRUE(copied);
  EXPECT_EQ(0, found);
}

INSTANTIATE_TEST_SUITE_P(Fields, RecordCopyCopiesTest,
                         ::testing::Values(CopyCase{"password", ID_COPY_PASSWORD, kFieldPassword},
                                           CopyCase{"user_name", ID_COPY_USER_NAME, kFieldUserName}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

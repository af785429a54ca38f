// A record deleted in the main window is kept for an undo, its password in
// the program's own memory, until it goes: put back, at the lock, or when
// the window ends. Whichever way, it is overwritten before it is let go,
// whether short (held inside the text) or long (a block of its own).
#include "res/resource.h"
#include "support/freed_blocks.h"
#include "ui/deleted_records.h"
#include "ui/vault_window_run.h"
#include "ui/vault_window_view.h"

#include <wtsapi32.h>

#include <memory>
#include <string>

namespace {

const wchar_t kPassword[] = L"pw-Mem-Undo-8c3";

enum class DeletedRecordEnd { kUndone, kLocked, kWindowEnds };

struct DeletedPasswordCase {
  const char* name;
  const wchar_t* password;
  DeletedRecordEnd end;
};

class DeletedRecordCopiesTest : public UiTest, public ::testing::WithParamInterface<DeletedPasswordCase> {};

TEST_P(DeletedRecordCopiesTest, TheDeletedPasswordIsOverwrittenBeforeItIsLetGo) {
  const DeletedPasswordCase& c = GetParam();
  g_pStore = new CPasswordStore(g_strDbPath, kPassword);
  ASSERT_TRUE(g_pStore->WriteMarker());
  ASSERT_GT(g_pStore->InsertRecord(L"甲", L"user-a", L"pa"), 0);
  // Stored without InsertRecord, whose bound texts are copies let go
  // unwiped, and from a text wiped here: no copy of the password lies about
  // in freed memory (to turn up in a block reused later) before the watch.
  CString password = c.password;
  int rowId = 0;
  const RecordRestoreOutcome stored = g_pStore->RestoreRecord(2, L"乙", L"user-b", password, rowId);
  password.SecureEmpty();
  ASSERT_EQ(kRecordRestored, stored);
  HWND main = nullptr;
  int freedCopies = -1;
  std::unique_ptr<FreedCopies> copies;
  driver.Answer({IDYES});
  driver.Then([&](HWND dialog) {
    main = dialog;
    PumpQueued(dialog);
    ListView_SetItemState(ListOf(dialog), 1, LVIS_SELECTED | LVIS_FOCUSED, 0xF);
    copies = std::make_unique<FreedCopies>(bytesOf(c.password));
    ::SendMessageW(dialog, WM_COMMAND, ID_DELETE_RECORD, 0);
    ASSERT_TRUE(HasDeletedRecords());
    switch (c.end) {
      case DeletedRecordEnd::kUndone: ::SendMessageW(dialog, WM_COMMAND, ID_UNDO_DELETE, 0); break;
      case DeletedRecordEnd::kLocked: ::SendMessageW(dialog, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0); break;
      case DeletedRecordEnd::kWindowEnds: CloseDialog(dialog); break;
    }
  });
  if (c.end == DeletedRecordEnd::kLocked) {
    driver.Then([&](HWND login) {
      SetText(login, IDC_LOGIN_PASSWORD, kPassword);
      Click(login, IDOK);
    });
  }
  if (c.end != DeletedRecordEnd::kWindowEnds) driver.ThenOn(main, [](HWND dialog) { CloseDialog(dialog); });
  RunVaultWindow(driver);
  ASSERT_TRUE(copies);
  freedCopies = copies->count();
  copies.reset();
  EXPECT_FALSE(HasDeletedRecords());
  EXPECT_EQ(0, freedCopies);
  EXPECT_EQ(c.end == DeletedRecordEnd::kUndone ? 2u : 1u, StoredNames().size());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, DeletedRecordCopiesTest,
    ::testing::Values(DeletedPasswordCase{"ShortUndone", L"Pw-5x", DeletedRecordEnd::kUndone},
                      DeletedPasswordCase{"LongUndone", L"pass-Undo-Mem-7Hq2-long-enough", DeletedRecordEnd::kUndone},
                      DeletedPasswordCase{"ShortLocked", L"Pw-6y", DeletedRecordEnd::kLocked},
                      DeletedPasswordCase{"LongLocked", L"pass-Lock-Mem-4Rt9-long-enough", DeletedRecordEnd::kLocked},
                      DeletedPasswordCase{"ShortAtTheEnd", L"Pw-7z", DeletedRecordEnd::kWindowEnds},
                      DeletedPasswordCase{"LongAtTheEnd", L"pass-Exit-Mem-2Lp6-long-enough",
                                          DeletedRecordEnd::kWindowEnds}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

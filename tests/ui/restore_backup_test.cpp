// 从备份恢复 through the main window's menus: the dialog's list of backups
// (newest first, their times and record counts, the row of one that does
// not open), its question (No keeps the vault), and after Yes the vault as
// it stood backed up first, the backup in its place and the list that shows
// it. The backups are made here as the program names them.
#include "res/resource.h"
#include "store/vault_backups.h"
#include "support/vault_files.h"
#include "support/vault_pages.h"
#include "ui/backup_notices.h"
#include "ui/kept_setting.h"
#include "ui/restore_backup_dlg.h"
#include "ui/ui_texts.h"
#include "ui/user_settings.h"
#include "ui/vault_window_run.h"
#include "ui/vault_window_view.h"

#include <commctrl.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<CString> BoxTexts() {
  std::vector<CString> texts;
  for (const MessageBoxRequest& box : DialogDriver::MessageBoxes()) texts.push_back(box.text);
  return texts;
}

struct Row {
  CString time, records;
  bool operator==(const Row& o) const { return time == o.time && records == o.records; }
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << '{';
  PrintTo(row.time, out);
  *out << " | ";
  PrintTo(row.records, out);
  *out << '}';
}

std::vector<Row> Rows(HWND list) {
  std::vector<Row> rows;
  for (int row = 0; row < ListView_GetItemCount(list); ++row)
    rows.push_back({CellText(list, row, 0), CellText(list, row, 1)});
  return rows;
}

void Choose(HWND dialog, int row) {
  const HWND list = ::GetDlgItem(dialog, IDC_BACKUP_LIST);
  ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

CString Formatted(const wchar_t* format, const wchar_t* time, int count) {
  CString text;
  text.Format(format, time, count);
  return text;
}

constexpr DWORD kNoBackups = 0;

// The window takes no backup of its own when it opens (BackupCount 0), so
// that the backups are those the test puts there; a test that wants the
// window's own backup sets the count again.
class RestoreBackupTest : public UiTest {
 protected:
  KeptSetting count{kBackupCountValue, kNoBackups};

  // A backup under password of a vault of `records` records, stamped.
  void PutBackup(const CString& password, int records, const std::string& stamp) {
    removeFile(DbFile());
    MakeVault(password, records);
    std::filesystem::create_directory(BackupFolderOf(DbFile()));
    copyFile(DbFile(), BackupFolderOf(DbFile()) + "/mydb-" + stamp + ".dat");
    removeFile(DbFile());
  }

  // The vault the window opens: `records` records under "pw", open in g_pStore.
  void OpenVault(int records) {
    removeFile(DbFile());
    MakeVault(L"pw", records);
    g_pStore = new CPasswordStore(g_strDbPath, L"pw");
  }

  // Three backups: newest one under another password.
  void PutThreeBackups() {
    PutBackup(L"pw", 3, "20261218-090000");
    PutBackup(L"pw", 4, "20261219-070000");
    PutBackup(L"another", 2, "20261219-080000");
  }
};

const std::vector<Row> kThreeRows = {{L"2026-12-19 08:00:00", L"打不开（密码不同或文件损坏）"},
                                     {L"2026-12-19 07:00:00", L"4条记录"},
                                     {L"2026-12-18 09:00:00", L"3条记录"}};

// Both list menus' entry and the system menu's open the same dialog.
struct EntryCase {
  const char* name;
  UINT message;
  UINT id;
};

void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }

class RestoreEntryTest : public RestoreBackupTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(RestoreEntryTest, ListsTheBackupsNewestFirstWithTheirRecords) {
  PutThreeBackups();
  OpenVault(5);
  std::vector<Row> rows;
  CString caption;
  bool greyedAtFirst = false, unreadableGreyed = false, readableEnabled = false;
  driver
      .Then([&](HWND dlg) {
        if (GetParam().message == WM_SYSCOMMAND) {
          ::SendMessageW(dlg, WM_SYSCOMMAND, GetParam().id, 0);
        } else {
          ::SendMessageW(dlg, WM_COMMAND, GetParam().id, 0);
        }
        CloseDialog(dlg);
      })
      .Then([&](HWND dlg) {
        caption = WindowText(dlg);
        rows = Rows(::GetDlgItem(dlg, IDC_BACKUP_LIST));
        greyedAtFirst = !IsEnabled(dlg, IDOK);
        Choose(dlg, 0);
        unreadableGreyed = !IsEnabled(dlg, IDOK);
        // Enter on the greyed button asks nothing.
        ::SendMessageW(dlg, WM_COMMAND, IDOK, 0);
        Choose(dlg, 2);
        readableEnabled = IsEnabled(dlg, IDOK);
        CloseDialog(dlg);
      });
  RunVaultWindow(driver);
  EXPECT_EQ(CString(L"从备份恢复"), caption);
  EXPECT_EQ(kThreeRows, rows);
  EXPECT_TRUE(greyedAtFirst);
  EXPECT_TRUE(unreadableGreyed);
  EXPECT_TRUE(readableEnabled);
  EXPECT_EQ(std::vector<CString>{}, BoxTexts());
  EXPECT_EQ(3u, ListBackups(DbFile()).size());
}

INSTANTIATE_TEST_SUITE_P(Entries, RestoreEntryTest,
                         ::testing::Values(EntryCase{"SystemMenu", WM_SYSCOMMAND, IDM_RESTORE_BACKUP},
                                           EntryCase{"ListMenus", WM_COMMAND, ID_RESTORE_BACKUP}),
                         [](const auto& info) { return std::string(info.param.name); });

// No keeps the vault and the dialog; Yes backs the vault up as it stands,
// puts the backup in its place and shows its records.
TEST_F(RestoreBackupTest, AfterNoNothingChangesAfterYesTheBackupIsTheVault) {
  PutThreeBackups();
  OpenVault(5);
  const Bytes before = readFileBytes(DbFile());
  const Bytes chosen = readFileBytes(ListBackups(DbFile())[2].path);
  std::vector<CString> namesAfterNo, namesAfter;
  std::size_t backupsAfterNo = 0;
  bool openAfterNo = false;
  HWND restoreDialog = nullptr;
  driver.Answer({IDNO, IDYES})
      .Then([&](HWND dlg) {
        ::SendMessageW(dlg, WM_SYSCOMMAND, IDM_RESTORE_BACKUP, 0);
        namesAfter = Names(ListOf(dlg));
        CloseDialog(dlg);
      })
      .Then([&](HWND dlg) {
        restoreDialog = dlg;
        Choose(dlg, 2);
        Click(dlg, IDOK);
        openAfterNo = ::IsWindow(dlg) && ::IsWindowVisible(dlg);
        backupsAfterNo = ListBackups(DbFile()).size();
        namesAfterNo = StoredNames();
        Click(dlg, IDOK);
      });
  RunVaultWindow(driver);
  EXPECT_TRUE(openAfterNo);
  EXPECT_EQ(3u, backupsAfterNo);
  EXPECT_EQ(5u, namesAfterNo.size());

  const CString question = Formatted(kRestoreQuestionFormat, L"2026-12-18 09:00:00", 3);
  EXPECT_EQ((std::vector<CString>{question, question, Formatted(kRestoredMessage, L"2026-12-18 09:00:00", 3)}),
            BoxTexts());
  ASSERT_EQ(3u, DialogDriver::MessageBoxes().size());
  const UINT type = DialogDriver::MessageBoxes()[0].type;
  EXPECT_EQ(static_cast<UINT>(MB_YESNO), type & MB_TYPEMASK);
  EXPECT_EQ(static_cast<UINT>(MB_DEFBUTTON2), type & MB_DEFMASK);
  EXPECT_EQ(restoreDialog, DialogDriver::MessageBoxes()[0].owner);

  // The vault is the backup's copy, the list shows it, and the vault as it
  // stood is the newest backup now.
  EXPECT_EQ(chosen, readFileBytes(DbFile()));
  EXPECT_EQ((std::vector<CString>{L"记录 0", L"记录 1", L"记录 2"}), namesAfter);
  const std::vector<VaultBackup> backups = ListBackups(DbFile());
  ASSERT_EQ(4u, backups.size());
  EXPECT_EQ(before, readFileBytes(backups[0].path));
  // The store goes on writing to the restored vault.
  EXPECT_GT(g_pStore->InsertRecord(L"after", L"the", L"restore"), 0);
}

// A vault without backups: the entries are greyed, once the window has
// taken its own backup (when backups are on) no longer.
TEST_F(RestoreBackupTest, WithoutBackupsTheEntriesAreGreyed) {
  OpenVault(2);
  UINT state = 0;
  driver.Then([&](HWND dlg) {
    state = ::GetMenuState(::GetSystemMenu(dlg, FALSE), IDM_RESTORE_BACKUP, MF_BYCOMMAND);
    CloseDialog(dlg);
  });
  RunVaultWindow(driver);
  EXPECT_NE(0u, state & MF_GRAYED);

  PutBackup(L"pw", 1, "20261218-090000");
  OpenVault(2);
  driver.Then([&](HWND dlg) {
    state = ::GetMenuState(::GetSystemMenu(dlg, FALSE), IDM_RESTORE_BACKUP, MF_BYCOMMAND);
    CloseDialog(dlg);
  });
  RunVaultWindow(driver);
  EXPECT_EQ(0u, state & MF_GRAYED);

  // With backups on, the window's own backup after a login is one to restore.
  count.Remove();
  removeFile(BackupFolderOf(DbFile()) + "/mydb-20261218-090000.dat");
  OpenVault(2);
  NoteLogin();
  driver.Then([&](HWND dlg) {
    state = ::GetMenuState(::GetSystemMenu(dlg, FALSE), IDM_RESTORE_BACKUP, MF_BYCOMMAND);
    CloseDialog(dlg);
  });
  RunVaultWindow(driver);
  EXPECT_EQ(1u, ListBackups(DbFile()).size());
  EXPECT_EQ(0u, state & MF_GRAYED);
}

// More backups than the list shows, at the suite's DPI: the list scrolls, each
// column is as wide as its texts, and every part lies inside the dialog.
TEST_F(RestoreBackupTest, ScaledTheDialogHoldsItsTexts) {
  for (int i = 0; i < 12; ++i)
    PutBackup(i % 4 == 3 ? L"another" : L"pw", i + 1, "202612" + std::to_string(10 + i) + "-203105");
  OpenVault(1);
  bool scrolls = false;
  int timeWidth = 0, countWidth = 0, timeText = 0, countText = 0;
  RECT client{}, list{}, restore{}, close{};
  driver
      .Then([&](HWND dlg) {
        ::SendMessageW(dlg, WM_SYSCOMMAND, IDM_RESTORE_BACKUP, 0);
        CloseDialog(dlg);
      })
      .Then([&](HWND dlg) {
        const HWND backups = ::GetDlgItem(dlg, IDC_BACKUP_LIST);
        scrolls = ListView_GetCountPerPage(backups) < ListView_GetItemCount(backups);
        timeWidth = ListView_GetColumnWidth(backups, 0);
        countWidth = ListView_GetColumnWidth(backups, 1);
        timeText = ListView_GetStringWidth(backups, L"2026-12-21 20:31:05");
        countText = ListView_GetStringWidth(backups, kBackupUnreadableRow);
        ::GetClientRect(dlg, &client);
        for (const auto& [id, rect] :
             {std::pair<int, RECT*>{IDC_BACKUP_LIST, &list}, {IDOK, &restore}, {IDCANCEL, &close}}) {
          ::GetWindowRect(::GetDlgItem(dlg, id), rect);
          ::MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(rect), 2);
        }
        CloseDialog(dlg);
      });
  RunVaultWindow(driver);
  EXPECT_TRUE(scrolls);
  EXPECT_GT(timeWidth, timeText);
  EXPECT_GT(countWidth, countText);
  for (const RECT* part : {&list, &restore, &close}) {
    EXPECT_GE(part->left, 0);
    EXPECT_LE(part->right, client.right);
    EXPECT_LE(part->bottom, client.bottom);
  }
  EXPECT_LE(list.bottom, restore.top);
  EXPECT_LE(restore.right, close.left);
}

// A damaged vault rescued at the window's first read: the newest backup that
// opens under the password gives back the records of the damaged page, and
// the message says how many came from where; without a backup the message
// is the one of before.
struct RescueCase {
  const char* name;
  bool withBackups;
};

void PrintTo(const RescueCase& c, std::ostream* out) { *out << c.name; }

class RescueMessageTest : public RestoreBackupTest, public ::testing::WithParamInterface<RescueCase> {};

TEST_P(RescueMessageTest, TellsWhatCameFromTheFileAndWhatFromTheBackup) {
  if (GetParam().withBackups) {
    PutBackup(L"pw", 149, "20261219-203105");
    PutBackup(L"another", 150, "20261219-213000");
  }
  removeFile(DbFile());
  MakeVault(L"pw", 150);
  const PageMap map = mapPages(DbFile(), "pw");
  const std::set<long long> lost = middleLeaf(map)->second;
  ASSERT_EQ(0u, lost.count(150));
  damagePage(DbFile(), middleLeaf(map)->first);
  g_pStore = new CPasswordStore(g_strDbPath, L"pw");
  std::vector<CString> shown;
  driver.Answer({IDYES}).Then([&](HWND dlg) {
    shown = Names(ListOf(dlg));
    CloseDialog(dlg);
  });
  RunVaultWindow(driver);

  const int fromFile = 150 - static_cast<int>(lost.size());
  CString message;
  if (GetParam().withBackups) {
    message.Format(kRescuedWithBackupMessage, 150, fromFile, L"2026-12-19 20:31:05", static_cast<int>(lost.size()));
    CString note;
    note.Format(kBackupsNotUsedNote, 1);
    message += note;
  } else {
    message.Format(kRescuedMessage, fromFile);
  }
  ASSERT_EQ(2u, DialogDriver::MessageBoxes().size());
  EXPECT_EQ(message, DialogDriver::MessageBoxes()[1].text);
  EXPECT_EQ(GetParam().withBackups ? 150u : static_cast<std::size_t>(fromFile), shown.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, RescueMessageTest,
                         ::testing::Values(RescueCase{"ABackupOneRecordBehind", true}, RescueCase{"NoBackup", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An edit under way when the restore begins ends as Esc ends it: nothing of
// it is stored, and no question about it is asked.
TEST_F(RestoreBackupTest, TheRestoreEndsAnOpenCellEditWithoutStoringIt) {
  PutThreeBackups();
  OpenVault(2);
  bool editorShown = false;
  HWND editorAfter = nullptr;
  bool dialogRan = false;
  driver
      .Then([](HWND dlg) {
        const RECT cell = CellRect(ListOf(dlg), 0, 0);
        PostClick(ListOf(dlg), POINT{cell.left + 5, (cell.top + cell.bottom) / 2}, false);
      })
      .ThenOnSame([&](HWND dlg) {
        const HWND editor = VisibleEditor(dlg);
        editorShown = editor != nullptr;
        ::SetWindowTextW(editor, L"改过的名称");
        ::SendMessageW(dlg, WM_SYSCOMMAND, IDM_RESTORE_BACKUP, 0);
        editorAfter = VisibleEditor(dlg);
        CloseDialog(dlg);
      })
      .Then([&](HWND dlg) {
        dialogRan = true;
        CloseDialog(dlg);
      });
  RunVaultWindow(driver);
  EXPECT_TRUE(editorShown);
  EXPECT_TRUE(dialogRan);
  EXPECT_EQ(nullptr, editorAfter);
  EXPECT_EQ(std::vector<CString>{}, BoxTexts());
  EXPECT_EQ((std::vector<CString>{L"记录 0", L"记录 1"}), StoredNames());
}

// A store that no longer writes (a damaged vault whose rescue was declined)
// restores nothing, and says why; the dialog does not open.
TEST_F(RestoreBackupTest, AStoreThatStoppedWritingRestoresNothing) {
  PutThreeBackups();
  OpenVault(2);
  const Bytes before = readFileBytes(DbFile());
  g_pStore->StopWriting();
  driver.Then([&](HWND dlg) {
    ::SendMessageW(dlg, WM_SYSCOMMAND, IDM_RESTORE_BACKUP, 0);
    CloseDialog(dlg);
  });
  RunVaultWindow(driver);
  EXPECT_EQ(std::vector<CString>{kRestoreWritingStoppedMessage}, BoxTexts());
  EXPECT_EQ(before, readFileBytes(DbFile()));
  EXPECT_EQ(3u, ListBackups(DbFile()).size());
}

// With backups on, the window backs the vault up after a login: the restore
// then finds the vault's bytes in the newest backup and copies nothing more.
TEST_F(RestoreBackupTest, AfterTheWindowsOwnBackupNothingMoreIsCopied) {
  count.Remove();
  PutBackup(L"pw", 3, "20261218-090000");
  OpenVault(5);
  NoteLogin();
  const Bytes before = readFileBytes(DbFile());
  std::size_t backupsOpen = 0;
  std::vector<CString> namesAfter;
  driver.Answer({IDYES})
      .Then([&](HWND dlg) {
        backupsOpen = ListBackups(DbFile()).size();
        ::SendMessageW(dlg, WM_SYSCOMMAND, IDM_RESTORE_BACKUP, 0);
        namesAfter = Names(ListOf(dlg));
        CloseDialog(dlg);
      })
      .Then([&](HWND dlg) {
        Choose(dlg, 1);
        Click(dlg, IDOK);
      });
  RunVaultWindow(driver);
  EXPECT_EQ(2u, backupsOpen);
  const std::vector<VaultBackup> backups = ListBackups(DbFile());
  ASSERT_EQ(2u, backups.size());
  EXPECT_EQ(before, readFileBytes(backups[0].path));
  EXPECT_EQ((std::vector<CString>{L"记录 0", L"记录 1", L"记录 2"}), namesAfter);
}

// A backup that no longer reads whole by the time 恢复 is answered (changed
// on the disk meanwhile): a clear message, and the vault as it was.
TEST_F(RestoreBackupTest, ABackupSpoiltAfterTheListIsNotRestored) {
  PutThreeBackups();
  OpenVault(5);
  const Bytes before = readFileBytes(DbFile());
  const std::string spoilt = ListBackups(DbFile())[2].path;
  driver.Answer({IDYES})
      .Then([&](HWND dlg) {
        ::SendMessageW(dlg, WM_SYSCOMMAND, IDM_RESTORE_BACKUP, 0);
        CloseDialog(dlg);
      })
      .Then([&](HWND dlg) {
        Choose(dlg, 2);
        writeFileBytes(spoilt, Bytes(4096, 0x5a));
        Click(dlg, IDOK);
      });
  RunVaultWindow(driver);
  const CString question = Formatted(kRestoreQuestionFormat, L"2026-12-18 09:00:00", 3);
  EXPECT_EQ((std::vector<CString>{question, kRestoreBackupUnreadableMessage}), BoxTexts());
  EXPECT_EQ(before, readFileBytes(DbFile()));
  EXPECT_EQ(5u, StoredNames().size());
  EXPECT_EQ(3u, ListBackups(DbFile()).size());
}

}  // namespace

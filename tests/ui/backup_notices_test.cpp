// The backups as the user meets them: a login (at start-up and at the
// unlock) backs up the vault it opened, a backup that cannot be made is
// told once in a run and keeps nobody from the records, and the message
// after a password change counts the backups carried over.
#include "ui/backup_notices.h"

#include "res/resource.h"
#include "support/vault_files.h"
#include "ui/change_password_dlg.h"
#include "ui/kept_setting.h"
#include "ui/login_dlg.h"
#include "ui/user_settings.h"
#include "ui/vault_lock.h"
#include "ui/vault_window_run.h"
#include "ui/vault_window_view.h"

#include <wtsapi32.h>

namespace {

// Each test queues its steps on driver first and then starts the dialog or window they act on,
// since DoModal and RunWindow return only once that has closed. The steps run in queued order and
// hand the window on through main.
class BackupNoticesTest : public VaultWindowRun {
 protected:
  // ASSERT_ macros return from the function they stand in, so this helper must stay void, and a
  // failure here ends the helper but not the calling test.
  void StoreRecords(int count) {
    CloseStore();
    g_pStore = new CPasswordStore(g_strDbPath, L"pw");
    ASSERT_TRUE(g_pStore->WriteMarker());
    for (int i = 0; i < count; ++i) {
      CString name;
      name.Format(L"记录 %02d", i);
      ASSERT_GT(g_pStore->InsertRecord(name, L"user", L"secret"), 0);
    }
  }

  // While the vault is locked (its store closed), another record goes in.
  void ChangeClosedVault() {
    // A connection of its own, past g_pStore, with the password StoreRecords set. The added row
    // makes the file differ from the last backup, so the next login has something to copy.
    sqlite3* db = openWithKey(DbFile(), "pw");
    ASSERT_NE(nullptr, db);
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, "insert into password values('added','u','p')", nullptr, nullptr, nullptr));
    sqlite3_close(db);
  }

  // The login at start-up, which the window's first read follows.
  void LogInAtStart() {
    CloseStore();
    // Queued before DoModal, which blocks until the login closes.
    driver.Then([](HWND login) { LogIn(login); });
    CLoginDlg login;
    ASSERT_EQ(IDOK, login.DoModal());
  }

  // Locks the running window; the next step is the login.
  static void Lock(HWND main) { ::SendMessageW(main, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0); }

  static void LogIn(HWND login) {
    SetText(login, IDC_LOGIN_PASSWORD, L"pw");
    Click(login, IDOK);
  }

  // Read from disk at each call. The tests rely on the newest backup standing first: backups[0] is
  // compared with the vault as it is now.
  std::vector<VaultBackup> Backups() const { return ListBackups(DbFile()); }

  KeptSetting setting{kBackupCountValue};
  // Still null while a test queues its steps; the first step that gets the window sets it, ahead
  // of the later steps meant for that window.
  HWND main = nullptr;
};

TEST_F(BackupNoticesTest, TheStartAndEachUnlockBackUpTheVaultAsItStands) {
  StoreRecords(5);
  LogInAtStart();
  driver.Then([&](HWND dialog) {
    main = dialog;
    EXPECT_EQ(5, ListView_GetItemCount(ListOf(dialog)));
    const std::vector<VaultBackup> backups = Backups();
    ASSERT_EQ(1u, backups.size());
    // A backup is a byte-for-byte copy, so it opens with the same password as the vault.
    EXPECT_EQ(readFileBytes(DbFile()), readFileBytes(backups[0].path));
    Lock(dialog);
  });
  driver.Then([&](HWND login) {
    // The change belongs in this step: after the lock has closed the store and before the login
    // opens it again.
    ChangeClosedVault();
    LogIn(login);
  });
  driver.ThenOn(main, [&](HWND dialog) {
    EXPECT_EQ(6, ListView_GetItemCount(ListOf(dialog)));
    const std::vector<VaultBackup> backups = Backups();
    ASSERT_EQ(2u, backups.size());
    EXPECT_EQ(readFileBytes(DbFile()), readFileBytes(backups[0].path));
    Lock(dialog);
  });
  // Nothing changed since: no further copy.
  driver.Then([&](HWND login) { LogIn(login); });
  driver.ThenOn(main, [&](HWND dialog) {
    // Three logins, two copies: one with 5 records, one with 6, and none for the unlock that found
    // 6 again.
    EXPECT_EQ(2u, Backups().size());
    CloseDialog(dialog);
  });
  RunWindow();
  EXPECT_TRUE(DialogDriver::MessageBoxes().empty());
}

TEST_F(BackupNoticesTest, ACountOfZeroTakesNoBackup) {
  ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kBackupCountValue, REG_DWORD,
                                             std::vector<BYTE>{0, 0, 0, 0}.data(), 4));
  StoreRecords(3);
  LogInAtStart();
  driver.Then([&](HWND dialog) {
    EXPECT_EQ(3, ListView_GetItemCount(ListOf(dialog)));
    EXPECT_TRUE(Backups().empty());
    CloseDialog(dialog);
  });
  RunWindow();
  EXPECT_TRUE(DialogDriver::MessageBoxes().empty());
}

struct CountCase {
  const char* name;
  DWORD type;  // 0: no value
  DWORD value;
  int count;
};

// GoogleTest finds this by its name and prints the case's name in failures instead of the struct's
// raw bytes.
void PrintTo(const CountCase& c, std::ostream* out) { *out << c.name; }

class BackupCountTest : public ::testing::TestWithParam<CountCase> {
 protected:
  KeptSetting setting{kBackupCountValue};
};

TEST_P(BackupCountTest, TheRegistryValueGivesTheCount) {
  const CountCase& c = GetParam();
  // Type 0 writes nothing, so the "Missing" case relies on the value being absent when the test
  // starts.
  if (c.type != 0) {
    ASSERT_EQ(ERROR_SUCCESS,
              ::RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kBackupCountValue, c.type, &c.value, sizeof c.value));
  }
  EXPECT_EQ(c.count, BackupCountSetting());
}

// A missing value or one of the wrong type gives 10, even where its bytes hold 3. A zero is kept
// as 0, and 0xFFFFFFFF is cut to 1000 rather than read as -1.
INSTANTIATE_TEST_SUITE_P(Values, BackupCountTest,
                         ::testing::Values(CountCase{"Missing", 0, 0, 10}, CountCase{"Zero", REG_DWORD, 0, 0},
                                           CountCase{"Three", REG_DWORD, 3, 3},
                                           CountCase{"NotADword", REG_BINARY, 3, 10},
                                           CountCase{"Huge", REG_DWORD, 0xFFFFFFFF, 1000}),
                         [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST_F(BackupNoticesTest, AFailedBackupIsToldOnceAndTheVaultOpensAllTheSame) {
  StoreRecords(4);
  // A file where the backups' folder belongs: no copy can be made.
  writeFileBytes(dir.file("backups"), Bytes(3, 7));
  LogInAtStart();
  driver.Then([&](HWND dialog) {
    main = dialog;
    EXPECT_EQ(4, ListView_GetItemCount(ListOf(dialog)));
    // The notice has already been given when the window's first step runs.
    ASSERT_EQ(1u, DialogDriver::MessageBoxes().size());
    const CString& text = DialogDriver::MessageBoxes()[0].text;
    // Find gives 0 for a match at the very start and -1 for none, so the message must begin with
    // this text and name the folder further on.
    EXPECT_EQ(0, text.Find(L"这次没能备份密码文件")) << text.GetString();
    EXPECT_LT(0, text.Find(L"\\backups")) << text.GetString();
    Lock(dialog);
  });
  driver.Then([&](HWND login) {
    // Without a change no copy would be due at this unlock, and the missing second message would
    // prove nothing.
    ChangeClosedVault();
    LogIn(login);
  });
  driver.ThenOn(main, [&](HWND dialog) {
    EXPECT_EQ(5, ListView_GetItemCount(ListOf(dialog)));
    EXPECT_TRUE(::IsWindowVisible(dialog));
    CloseDialog(dialog);
  });
  RunWindow();
  EXPECT_EQ(1u, DialogDriver::MessageBoxes().size());
  EXPECT_TRUE(Backups().empty());
}

TEST_F(BackupNoticesTest, APasswordChangeCarriesEveryBackupOverAndSaysHowMany) {
  StoreRecords(3);
  // Each round adds a record first, because an unchanged vault gets no new copy; the three backups
  // hold 4, 5 and 6 records.
  for (int i = 0; i < 3; ++i) {
    CString name;
    name.Format(L"more %d", i);
    ASSERT_GT(g_pStore->InsertRecord(name, L"u", L"p"), 0);
    BackupRequest request;
    request.readSound = true;
    ASSERT_EQ(BackupOutcome::kMade, TakeBackup(DbFile(), request));
  }
  driver.Then(EnterPair(IDC_NEW_PASSWORD, L"新密码-竹影-7Q", IDC_REPEAT_PASSWORD, L"新密码-竹影-7Q"));
  CChangePasswordDlg change;
  ASSERT_EQ(IDOK, change.DoModal());
  ASSERT_EQ(1u, DialogDriver::MessageBoxes().size());
  EXPECT_EQ(CString(L"登录密码已修改。\n3份备份已改用新的登录密码加密。"), DialogDriver::MessageBoxes()[0].text);
  const std::vector<VaultBackup> backups = Backups();
  ASSERT_EQ(3u, backups.size());
  for (const VaultBackup& backup : backups) {
    sqlite3* db = openWithKey(backup.path, "新密码-竹影-7Q");
    EXPECT_EQ("ok", integrityCheck(db)) << backup.path;
    sqlite3_close(db);
    db = openWithKey(backup.path, "pw");
    // A wrong key shows only when an encrypted database is first read, so the old password is
    // tested with a query and not by the open alone.
    EXPECT_NE(SQLITE_OK, sqlite3_exec(db, "select count(*) from password", nullptr, nullptr, nullptr)) << backup.path;
    sqlite3_close(db);
  }
}

}  // namespace

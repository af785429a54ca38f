// The vault locks itself: on the platform's own messages (a session locked
// or disconnected, the machine about to sleep) and after a while without
// input. What was open ends without changing a stored record; the window
// hides, empty, with the store closed and the clipboard's copy gone; the
// login runs as at start-up, saying why on its line; the right password shows
// the window as it was. The lock by hand (its menu entries, Ctrl+L) and the
// minimize that the user's setting makes a lock do the same.
#include "ui/vault_lock.h"
#include "app/running_copy.h"
#include "framework/win_app.h"
#include "res/resource.h"
#include "support/vault_files.h"
#include "ui/change_password_dlg.h"
#include "ui/clipboard_guard.h"
#include "ui/clipboard_view.h"
#include "ui/kept_setting.h"
#include "ui/vault_window_run.h"
#include "ui/vault_window_view.h"
#include "ui/when_ready.h"

#include <wtsapi32.h>

#include <functional>

namespace {

constexpr DWORD kPatienceMilliseconds = 30000;

bool IsLoginDialog(HWND dialog) { return ::GetDlgItem(dialog, IDC_LOGIN_PASSWORD) != nullptr; }

BOOL CALLBACK CancelLogin(HWND window, LPARAM) {
  if (IsLoginDialog(window)) ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return TRUE;
}

class VaultLockTest : public VaultWindowRun {
 protected:
  // Records 00 to 39, user name and password after them; every fifth one a
  // "mail" record that the keyword brings up.
  void StoreRecords() {
    std::vector<std::pair<CString, CString>> records;
    CloseStore();
    g_pStore = new CPasswordStore(g_strDbPath, L"pw");
    ASSERT_TRUE(g_pStore->WriteMarker());
    for (int i = 0; i < 40; ++i) {
      CString name;
      name.Format(i % 5 == 0 ? L"Mail %02d" : L"record %02d", i);
      CString user;
      user.Format(L"user-%02d", i);
      CString password;
      password.Format(L"secret-%02d", i);
      ASSERT_GT(g_pStore->InsertRecord(name, user, password), 0);
    }
  }

  // Opens the editor on row 0's password and copies it, through the
  // editor's own copy, to the clipboard.
  static void CopyFirstPassword(HWND dialog) {
    const HWND list = ListOf(dialog);
    const RECT cell = CellRect(list, 0, 2);
    PostClick(list, Centre(cell), false);
    PumpQueued(dialog);
    const HWND editor = VisibleEditor(dialog);
    ASSERT_NE(nullptr, editor);
    ::SendMessageW(editor, EM_SETSEL, 0, -1);
    ::SendMessageW(editor, WM_COPY, 0, 0);
    ASSERT_EQ(CString(L"secret-00"), ReadClipboard().text);
  }

  // What the login sees of the locked window.
  void ExpectLocked(HWND dialog) {
    EXPECT_TRUE(IsLoginDialog(dialog));
    EXPECT_FALSE(::IsWindowVisible(main));
    EXPECT_EQ(0, ListView_GetItemCount(ListOf(main)));
    EXPECT_EQ(nullptr, VisibleEditor(main));
    EXPECT_EQ(nullptr, g_pStore);
    EXPECT_EQ(nullptr, ::GetWindow(dialog, GW_OWNER)) << "the login is owned, unlike at start-up";
    EXPECT_EQ(CString(), GetText(main, IDC_SEARCH));
  }

  static void LogIn(HWND dialog, const wchar_t* password) {
    SetText(dialog, IDC_LOGIN_PASSWORD, password);
    Click(dialog, IDOK);
  }

  HWND main = nullptr;
};

// ---- what locks ------------------------------------------------------------------------

struct Trigger {
  const char* name;
  UINT message;  // 0: nothing is sent; the idle limit runs out
  WPARAM event;
  bool locks;
  const wchar_t* reason = nullptr;  // the login's line, where it locks
};

void PrintTo(const Trigger& trigger, std::ostream* out) { *out << trigger.name; }

class LockTriggerTest : public VaultLockTest, public ::testing::WithParamInterface<Trigger> {};

TEST_P(LockTriggerTest, LocksWithACellOpenAndACopyOnTheClipboard) {
  const Trigger& trigger = GetParam();
  StoreRecords();
  const DWORD limit = SetIdleLockLimit(kIdleLimitFromSettings);
  driver.Then([&](HWND dialog) {
    main = dialog;
    PumpQueued(dialog);
    CopyFirstPassword(dialog);
    if (trigger.message == 0) {
      SetIdleLockLimit(1000);
    } else {
      ::SendMessageW(dialog, trigger.message, trigger.event, 0);
    }
    if (!trigger.locks) {
      PumpQueued(dialog);
      EXPECT_TRUE(::IsWindowVisible(dialog));
      EXPECT_NE(nullptr, VisibleEditor(dialog));
      EXPECT_NE(nullptr, g_pStore);
      EXPECT_EQ(CString(L"secret-00"), ReadClipboard().text);
      CloseDialog(dialog);
    }
  });
  if (trigger.locks) {
    driver.Then([&](HWND dialog) {
      ExpectLocked(dialog);
      EXPECT_EQ(CString(trigger.reason), GetText(dialog, IDC_LOGIN_STATUS));
      EXPECT_NE(CString(L"secret-00"), ReadClipboard().text);
      EXPECT_FALSE(IsSecretOnClipboardWatched());
      // Locking again while locked does nothing more.
      SetIdleLockLimit(kIdleLimitFromSettings);
      ::SendMessageW(main, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
      ::SendMessageW(main, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
      EXPECT_TRUE(::IsWindowVisible(dialog)) << "the second lock ended the login";
      LogIn(dialog, L"pw");
    });
    driver.ThenOn(main, [&](HWND dialog) {
      PumpQueued(dialog);
      EXPECT_TRUE(::IsWindowVisible(dialog));
      EXPECT_NE(nullptr, g_pStore);
      EXPECT_EQ(40, ListView_GetItemCount(ListOf(dialog)));
      EXPECT_EQ(nullptr, VisibleEditor(dialog));
      CloseDialog(dialog);
    });
  }
  RunWindow();
  SetIdleLockLimit(limit);
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, LockTriggerTest,
    ::testing::Values(
        Trigger{"SessionLocked", WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, true, L"已锁定：电脑已锁屏。"},
        Trigger{"ConsoleDisconnected", WM_WTSSESSION_CHANGE, WTS_CONSOLE_DISCONNECT, true, L"已锁定：电脑已锁屏。"},
        Trigger{"RemoteDisconnected", WM_WTSSESSION_CHANGE, WTS_REMOTE_DISCONNECT, true, L"已锁定：电脑已锁屏。"},
        Trigger{"SessionUnlocked", WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, false},
        Trigger{"ConsoleConnected", WM_WTSSESSION_CHANGE, WTS_CONSOLE_CONNECT, false},
        Trigger{"Suspending", WM_POWERBROADCAST, PBT_APMSUSPEND, true, L"已锁定：即将睡眠。"},
        Trigger{"Resumed", WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, false},
        // A test's limit of a second is said in seconds.
        Trigger{"Idle", 0, 0, true, L"已锁定：超过1秒没有操作。"}),
    [](const ::testing::TestParamInfo<Trigger>& info) { return std::string(info.param.name); });

// ---- the lock by hand ------------------------------------------------------------------

struct HandLock {
  const char* name;
  // Asks for the lock on the main window, whose row 0's password cell is
  // open, its password copied.
  std::function<void(HWND main, DialogDriver& driver)> lock;
  UINT menu = 0;  // the first entry of the pop-up menu that the lock came from (0: none)
};

void PrintTo(const HandLock& lock, std::ostream* out) { *out << lock.name; }

class HandLockTest : public VaultLockTest, public ::testing::WithParamInterface<HandLock> {};

TEST_P(HandLockTest, LocksAtOnceAndTheLoginSaysLocked) {
  const HandLock& hand = GetParam();
  StoreRecords();
  driver.Then([&](HWND dialog) {
    main = dialog;
    PumpQueued(dialog);
    CopyFirstPassword(dialog);
    hand.lock(dialog, driver);
  });
  driver.Then([&](HWND dialog) {
    ExpectLocked(dialog);
    EXPECT_EQ(CString(L"已锁定。"), GetText(dialog, IDC_LOGIN_STATUS));
    EXPECT_NE(CString(L"secret-00"), ReadClipboard().text);
    EXPECT_TRUE(DialogDriver::MessageBoxes().empty()) << "the lock asked something";
    LogIn(dialog, L"pw");
  });
  driver.ThenOn(main, [&](HWND dialog) {
    PumpQueued(dialog);
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_NE(nullptr, g_pStore);
    EXPECT_EQ(40, ListView_GetItemCount(ListOf(dialog)));
    EXPECT_EQ(nullptr, VisibleEditor(dialog));
    CloseDialog(dialog);
  });
  RunWindow();
  if (hand.menu) {
    ASSERT_EQ(1u, DialogDriver::PopupMenus().size());
    EXPECT_EQ(hand.menu, DialogDriver::PopupMenus()[0].firstCommand);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, HandLockTest,
    ::testing::Values(
        // The keyboard focus in the open cell.
        HandLock{"CtrlLInAnOpenCell",
                 [](HWND, DialogDriver&) {
                   PressKeys({VK_CONTROL, 'L'});
                 }},
        HandLock{"CtrlLInTheSearchField",
                 [](HWND main, DialogDriver&) {
                   ::SetFocus(::GetDlgItem(main, IDC_SEARCH));
                   PressKeys({VK_CONTROL, 'L'});
                 }},
        HandLock{"SystemMenu",
                 [](HWND main, DialogDriver&) { ::SendMessageW(main, WM_SYSCOMMAND, IDM_LOCK_VAULT, 0); }},
        HandLock{"RecordMenu",
                 [](HWND main, DialogDriver& driver) {
                   driver.Choose({ID_LOCK_VAULT});
                   const HWND list = ListOf(main);
                   PostClick(list, Centre(CellRect(list, 1, 0)), true);
                 },
                 ID_DELETE_RECORD},
        // The list's own menu (where no row is focused, the keyboard's menu key opens it).
        HandLock{"ListMenu",
                 [](HWND main, DialogDriver& driver) {
                   driver.Choose({ID_LOCK_VAULT});
                   const HWND list = ListOf(main);
                   ListView_SetItemState(list, -1, 0, LVIS_FOCUSED | LVIS_SELECTED);
                   ::PostMessageW(main, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(-1, -1));
                 },
                 ID_NEW_RECORD}),
    [](const ::testing::TestParamInfo<HandLock>& info) { return std::string(info.param.name); });

// Ctrl with another key, or Ctrl+L with Alt (AltGr) or Shift, does not lock.
TEST_F(VaultLockTest, OtherKeysWithCtrlDoNotLock) {
  StoreRecords();
  driver.Then([&](HWND dialog) {
    main = dialog;
    PumpQueued(dialog);
    ::SetFocus(ListOf(dialog));
    PressKeys({VK_CONTROL, 'K'});
    PressKeys({VK_CONTROL, VK_MENU, 'L'});
    PressKeys({VK_CONTROL, VK_SHIFT, 'L'});
    PressKeys({'L'});
  });
  driver.ThenOnSame([&](HWND dialog) {
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_NE(nullptr, g_pStore);
    // A login that showed all the same ends too, and the window with it.
    ::EnumThreadWindows(::GetCurrentThreadId(), CancelLogin, 0);
    CloseDialog(dialog);
  });
  RunWindow();
}

// ---- minimizing ------------------------------------------------------------------------

struct MinimizeCase {
  const char* name;
  bool present;
  DWORD type;
  DWORD value;
  bool bySystemMenu;  // the system menu's (or title bar's) minimize; else ShowWindow, as the taskbar does
  bool locks;
};

void PrintTo(const MinimizeCase& c, std::ostream* out) { *out << c.name; }

class MinimizeTest : public VaultLockTest, public ::testing::WithParamInterface<MinimizeCase> {};

TEST_P(MinimizeTest, LocksOnlyWhenTheSettingIsOne) {
  const MinimizeCase& c = GetParam();
  KeptSetting setting(kLockOnMinimizeValue);
  if (c.present) setting.Set(c.type, &c.value, sizeof c.value);
  StoreRecords();
  driver.Then([&](HWND dialog) {
    main = dialog;
    PumpQueued(dialog);
    if (c.bySystemMenu) {
      ::SendMessageW(dialog, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else {
      ::ShowWindow(dialog, SW_MINIMIZE);
    }
    if (!c.locks) {
      PumpQueued(dialog);
      EXPECT_TRUE(::IsIconic(dialog));
      EXPECT_NE(nullptr, g_pStore);
      EXPECT_EQ(40, ListView_GetItemCount(ListOf(dialog)));
      ::ShowWindow(dialog, SW_RESTORE);
      CloseDialog(dialog);
    }
  });
  if (c.locks) {
    driver.Then([&](HWND dialog) {
      ExpectLocked(dialog);
      EXPECT_EQ(CString(L"已锁定。"), GetText(dialog, IDC_LOGIN_STATUS));
      LogIn(dialog, L"pw");
    });
    driver.ThenOn(main, [&](HWND dialog) {
      PumpQueued(dialog);
      EXPECT_FALSE(::IsIconic(dialog)) << "the login brings the window back restored";
      EXPECT_TRUE(::IsWindowVisible(dialog));
      EXPECT_EQ(40, ListView_GetItemCount(ListOf(dialog)));
      CloseDialog(dialog);
    });
  }
  RunWindow();
}

INSTANTIATE_TEST_SUITE_P(
    Settings, MinimizeTest,
    ::testing::Values(MinimizeCase{"Missing", false, REG_DWORD, 0, true, false},
                      MinimizeCase{"Zero", true, REG_DWORD, 0, true, false},
                      MinimizeCase{"One", true, REG_DWORD, 1, true, true},
                      MinimizeCase{"OneMinimizedByShowWindow", true, REG_DWORD, 1, false, true},
                      MinimizeCase{"MissingMinimizedByShowWindow", false, REG_DWORD, 0, false, false},
                      MinimizeCase{"Two", true, REG_DWORD, 2, true, false},
                      MinimizeCase{"OneButNotADword", true, REG_BINARY, 1, true, false}),
    [](const ::testing::TestParamInfo<MinimizeCase>& info) { return std::string(info.param.name); });

// ---- the idle reason as set -------------------------------------------------------------

// The idle limit as the setting gives it is said in minutes.
TEST(LockReasonLineTest, TheIdleLimitIsSaidInTheMinutesSet) {
  EXPECT_EQ(CString(L"已锁定：超过10分钟没有操作。"), LockReasonLine(LockReason::kIdle, 10 * 60 * 1000));
  EXPECT_EQ(CString(L"已锁定：超过5分钟没有操作。"), LockReasonLine(LockReason::kIdle, 5 * 60 * 1000));
  EXPECT_EQ(CString(L"已锁定：超过90秒没有操作。"), LockReasonLine(LockReason::kIdle, 90 * 1000));
}

// ---- the idle limit's setting ---------------------------------------------------------

struct Setting {
  const char* name;
  bool present;
  DWORD type;
  DWORD minutes;
  DWORD milliseconds;
};

void PrintTo(const Setting& setting, std::ostream* out) { *out << setting.name; }

// The user's own value comes back afterwards.
class IdleSettingTest : public ::testing::TestWithParam<Setting> {
 protected:
  IdleSettingTest() {
    had_ = ::RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kLockAfterMinutesValue, RRF_RT_ANY, &type_, old_, &size_) ==
           ERROR_SUCCESS;
  }
  ~IdleSettingTest() override {
    if (had_) {
      ::RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kLockAfterMinutesValue, type_, old_, size_);
    } else {
      ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kLockAfterMinutesValue);
    }
  }

 private:
  bool had_ = false;
  DWORD type_ = 0;
  BYTE old_[64] = {};
  DWORD size_ = sizeof old_;
};

TEST_P(IdleSettingTest, TheRegistryValueGivesTheLimit) {
  const Setting& setting = GetParam();
  ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kLockAfterMinutesValue);
  if (setting.present) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              ::RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr));
    ::RegSetValueExW(key, kLockAfterMinutesValue, 0, setting.type, reinterpret_cast<const BYTE*>(&setting.minutes),
                     sizeof setting.minutes);
    ::RegCloseKey(key);
  }
  EXPECT_EQ(setting.milliseconds, IdleLockMilliseconds());
}

INSTANTIATE_TEST_SUITE_P(Settings, IdleSettingTest,
                         ::testing::Values(Setting{"Missing", false, REG_DWORD, 0, 600000},
                                           Setting{"FiveMinutes", true, REG_DWORD, 5, 300000},
                                           Setting{"ZeroIsNever", true, REG_DWORD, 0, 0},
                                           Setting{"NotADword", true, REG_BINARY, 5, 600000}),
                         [](const ::testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

// ---- what was open ends without changing a record --------------------------------------

HWND g_main = nullptr;

// A person who would have said yes, asked while the lock comes.
int LockThenSayYes(const MessageBoxRequest&) {
  ::SendMessageW(g_main, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
  return IDYES;
}

struct OpenThing {
  const char* name;
  // Opens it on the main window; the lock comes while it is open.
  std::function<void(HWND main)> open;
  // The step for the dialog or box it opens, which sends the lock; none
  // where `open` or the hook sends it.
  DialogDriver::Step onDialog;
};

void PrintTo(const OpenThing& thing, std::ostream* out) { *out << thing.name; }

// The editor on (row, column) with `text` typed over its value; Enter
// posted when `enter`.
void TypeIntoCell(HWND main, int row, int column, const wchar_t* text, bool enter) {
  const HWND list = ListOf(main);
  const RECT cell = CellRect(list, row, column);
  PostClick(list, Centre(cell), false);
  PumpQueued(main);
  const HWND editor = VisibleEditor(main);
  ASSERT_NE(nullptr, editor);
  ::SetWindowTextW(editor, text);
  if (enter) ::PostMessageW(editor, WM_KEYDOWN, VK_RETURN, 0);
}

// A person who picks 生成随机密码 in the password editor's menu.
UINT ChooseGeneratePassword(const PopupMenuRequest&) { return ID_GENERATE_PASSWORD; }

class LockEndsWhatIsOpenTest : public VaultLockTest, public ::testing::WithParamInterface<OpenThing> {};

TEST_P(LockEndsWhatIsOpenTest, NoStoredRecordChanges) {
  StoreRecords();
  CloseStore();
  const Bytes before = readFileBytes(DbFile());
  g_pStore = new CPasswordStore(g_strDbPath, L"pw");
  // A question the lock let through would store the change.
  driver.Answer({IDYES, IDYES, IDYES});
  driver.Then([&](HWND dialog) {
    main = g_main = dialog;
    PumpQueued(dialog);
    GetParam().open(dialog);
  });
  if (GetParam().onDialog) driver.Then(GetParam().onDialog);
  driver.Then([&](HWND dialog) {
    ExpectLocked(dialog);
    EXPECT_EQ(before, readFileBytes(DbFile()));
    EXPECT_TRUE(DialogDriver::MessageBoxes().empty()) << "the lock asked something";
    LogIn(dialog, L"pw");
  });
  driver.ThenOn(main, [&](HWND dialog) {
    PumpQueued(dialog);
    EXPECT_EQ(nullptr, VisibleEditor(dialog));
    CloseDialog(dialog);
  });
  RunWindow();
  EXPECT_EQ(before, readFileBytes(DbFile()));
}

INSTANTIATE_TEST_SUITE_P(
    Open, LockEndsWhatIsOpenTest,
    ::testing::Values(
        OpenThing{"CellEditor",
                  [](HWND main) {
                    TypeIntoCell(main, 1, 2, L"typed over", false);
                    ::SendMessageW(main, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
                  },
                  nullptr},
        OpenThing{"ChangeQuestion",
                  [](HWND main) {
                    AfxSetMessageBoxHook(LockThenSayYes);
                    TypeIntoCell(main, 1, 2, L"typed over", true);
                  },
                  nullptr},
        OpenThing{"DeleteQuestion",
                  [](HWND main) {
                    AfxSetMessageBoxHook(LockThenSayYes);
                    TypeIntoCell(main, 1, 0, L"", true);
                  },
                  nullptr},
        // The platform's own box, not the hook: the lock clicks its No.
        OpenThing{"ChangeQuestionShown",
                  [](HWND main) {
                    AfxSetMessageBoxHook(nullptr);
                    TypeIntoCell(main, 1, 2, L"typed over", true);
                  },
                  [](HWND box) {
                    EXPECT_FALSE(IsLoginDialog(box));
                    ::SendMessageW(g_main, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
                  }},
        OpenThing{
            "ChangePasswordDialog",
            [](HWND main) { ::PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_CHANGE_LOGIN_PASSWORD, BN_CLICKED), 0); },
            [](HWND dialog) {
              SetText(dialog, IDC_NEW_PASSWORD, L"new");
              SetText(dialog, IDC_REPEAT_PASSWORD, L"new");
              ::SendMessageW(g_main, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
            }},
        // The generator over an open password editor: the lock cancels it, and the
        // editor's typed text is left as Esc leaves it.
        OpenThing{"GeneratorDialog",
                  [](HWND main) {
                    AfxSetPopupMenuHook(ChooseGeneratePassword);
                    TypeIntoCell(main, 1, 2, L"typed over", false);
                    const HWND editor = VisibleEditor(main);
                    ::PostMessageW(editor, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(editor), MAKELPARAM(-1, -1));
                  },
                  [](HWND generator) {
                    EXPECT_FALSE(IsLoginDialog(generator));
                    ::SendMessageW(g_main, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
                  }},
        OpenThing{"AboutBox", [](HWND main) { ::PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_ABOUT, BN_CLICKED), 0); },
                  [](HWND) { ::SendMessageW(g_main, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0); }}),
    [](const ::testing::TestParamInfo<OpenThing>& info) { return std::string(info.param.name); });

// ---- the unlock ------------------------------------------------------------------------

TEST_F(VaultLockTest, UnlockShowsTheWindowAsItWasAfterAWrongPasswordWaitedAsAtStartUp) {
  StoreRecords();
  std::vector<CString> order;
  int topIndex = -1;
  CString selected;
  RECT placed{};
  std::unique_ptr<WhenReady> waitEnded;
  driver.Then([&](HWND dialog) {
    main = dialog;
    PumpQueued(dialog);
    ::MoveWindow(dialog, 40, 30, 500, 400, TRUE);
    SetText(dialog, IDC_SEARCH, L" MAIL ");
    const HWND list = ListOf(dialog);
    RECT row{};
    ListView_GetItemRect(list, 0, &row, LVIR_BOUNDS);
    ListView_Scroll(list, 0, 6 * (row.bottom - row.top));
    topIndex = ListView_GetTopIndex(list);
    ASSERT_GT(topIndex, 0);
    ListView_SetItemState(list, topIndex + 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    order = Names(list);
    selected = order[topIndex + 1];
    ::GetWindowRect(dialog, &placed);
    ::SendMessageW(dialog, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
  });
  driver.Then([&](HWND dialog) {
    ExpectLocked(dialog);
    LogIn(dialog, L"wrong");
    EXPECT_FALSE(IsEnabled(dialog, IDOK));
    EXPECT_EQ(nullptr, g_pStore);
    waitEnded =
        std::make_unique<WhenReady>([dialog] { return IsEnabled(dialog, IDOK); }, [dialog] { LogIn(dialog, L"pw"); });
  });
  driver.ThenOn(main, [&](HWND dialog) {
    const HWND list = ListOf(dialog);
    EXPECT_EQ(CString(L" MAIL "), GetText(dialog, IDC_SEARCH));
    EXPECT_EQ(CString(L"mail"), g_strKeyword);
    EXPECT_EQ(order, Names(list));
    EXPECT_EQ(topIndex, ListView_GetTopIndex(list));
    const int row = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    ASSERT_GE(row, 0);
    EXPECT_EQ(selected, Names(list)[row]);
    EXPECT_EQ(-1, ListView_GetNextItem(list, row, LVNI_SELECTED));
    EXPECT_EQ(row, ListView_GetNextItem(list, -1, LVNI_FOCUSED));
    RECT now{};
    ::GetWindowRect(dialog, &now);
    EXPECT_TRUE(::EqualRect(&placed, &now));
    CloseDialog(dialog);
  });
  RunWindow();
  // The wrong password cost the login's first wait, as at start-up.
  std::vector<UINT> waits;
  for (const auto& timer : DialogDriver::Timers()) {
    if (timer.window != main && timer.id == 0) waits.push_back(timer.elapse);  // the login's waits
  }
  EXPECT_EQ(std::vector<UINT>{1000}, waits);
}

TEST_F(VaultLockTest, TheSeventhWrongPasswordAtTheLockEndsTheWindow) {
  StoreRecords();
  driver.Then([&](HWND dialog) {
    main = dialog;
    ::SendMessageW(dialog, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
  });
  driver.Then([&](HWND dialog) {
    ASSERT_TRUE(IsLoginDialog(dialog));
    for (int attempt = 1; attempt <= 7; ++attempt) {
      LogIn(dialog, L"wrong");
      if (attempt < 7) ::SendMessageW(dialog, WM_TIMER, 0, 0);  // the wait, over
    }
  });
  g_strKeyword.Empty();
  CVaultDlg window;
  EXPECT_EQ(IDCANCEL, window.DoModal());
  EXPECT_EQ(nullptr, g_pStore);
  std::vector<UINT> waits;
  for (const auto& timer : DialogDriver::Timers()) {
    if (timer.window != main && timer.id == 0) waits.push_back(timer.elapse);  // the login's waits
  }
  EXPECT_EQ((std::vector<UINT>{1000, 2000, 4000, 8000, 16000, 32000}), waits);
}

// ---- a second start ---------------------------------------------------------------------

DWORD WINAPI SecondStart(void* folder) {
  return static_cast<DWORD>(ShowRunningCopy(*static_cast<const CString*>(folder)));
}

TEST_F(VaultLockTest, WhileLockedTheLoginIsInFrontAsAtStartUp) {
  StoreRecords();
  CDataFolderClaim claim;
  ASSERT_EQ(FolderClaim::kClaimed, claim.Claim(g_strDataFolder));
  driver.Then([&](HWND dialog) {
    main = dialog;
    ::SendMessageW(dialog, WM_WTSSESSION_CHANGE, WTS_CONSOLE_DISCONNECT, 0);
  });
  driver.Then([&](HWND dialog) {
    ASSERT_TRUE(IsLoginDialog(dialog));
    // The login's own questions belong to it, as at start-up.
    LogIn(dialog, L"this password is far too long to be one of ours");
    ASSERT_EQ(1u, DialogDriver::MessageBoxes().size());
    EXPECT_EQ(dialog, DialogDriver::MessageBoxes()[0].owner);
    const HANDLE thread = ::CreateThread(nullptr, 0, SecondStart, &g_strDataFolder, 0, nullptr);
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(thread, kPatienceMilliseconds));
    DWORD result = 0;
    ::GetExitCodeThread(thread, &result);
    ::CloseHandle(thread);
    EXPECT_EQ(static_cast<DWORD>(RunningCopy::kShown), result);
    EXPECT_EQ(dialog, ::GetForegroundWindow());
    EXPECT_FALSE(::IsWindowVisible(main));
    LogIn(dialog, L"pw");
  });
  driver.ThenOn(main, [](HWND dialog) { CloseDialog(dialog); });
  // The main window as the program runs it.
  CWinApp app;
  ASSERT_EQ(&app, AfxGetApp());
  CVaultDlg window;
  app.m_pMainWnd = &window;
  g_strKeyword.Empty();
  window.DoModal();
  app.m_pMainWnd = nullptr;
  EXPECT_EQ(0u, driver.Pending());
}

}  // namespace

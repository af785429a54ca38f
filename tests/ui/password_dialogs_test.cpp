// The login, first-start and change-password dialogs, driven as a person
// would drive them.
#include "res/resource.h"
#include "store/new_vault.h"
#include "store/text_convert.h"
#include "support/fault_vfs.h"
#include "support/vault_files.h"
#include "support/vault_pages.h"
#include "ui/change_password_dlg.h"
#include "ui/login_dlg.h"
#include "ui/set_password_dlg.h"
#include "ui/ui_fixture.h"
#include "ui/ui_texts.h"
#include "ui/when_ready.h"
#include "zarvik_settings.h"

#include <direct.h>

#include <filesystem>
#include <functional>

namespace {

// Exactly 32 characters, the longest password the dialogs take. Tests append one more character to
// get the 33 that is refused.
const CString k32(L"12345678901234567890123456789012");
// Also 32 characters, but 96 bytes in UTF-8, three for each. It shows that the limit is counted in
// characters: a limit on bytes would refuse it.
const CString k32Chinese(L"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二");
const wchar_t* const kChanged = L"登录密码已修改。";
// New passwords strong enough to be taken without the weak password's question.
const CString kStrong(L"Kq7 vX2m Lp9");
// 32 characters again, for the dialogs that set a password, where the upper limit has to be met
// without a question box getting in the way.
const CString kStrong32(L"Kq7-vX2m-Lp9-Zt4w-Hn8c-Rb3y-Md6s");

// Reads the marker through whichever store is open. The result is empty both when no store is open
// and when the read puts nothing into the string, so comparing it with ZARVIK_MARKER checks in one
// step that a store exists and that its key decrypts the file.
CString Marker() {
  CString marker;
  if (g_pStore) g_pStore->ReadMarker(marker);
  return marker;
}

// ---- login ----------------------------------------------------------------

struct LoginCase {
  const char* name;
  // Also the key for finding the page to damage, so it has to be the vault's real password even
  // where a wrong one is typed.
  CString setPassword;  // what the vault was made with (after the dialogs' rules)
  CString typed;        // what is typed into the login field
  // True expects IDOK and an open store; false expects a one-second wait, after which the test
  // itself cancels the dialog.
  bool opens;
  bool markerPageDamaged = false;  // one byte changed on the page of the marker's table
};

// GoogleTest finds this by argument lookup and prints the case's name in failure messages; without
// it the struct would be shown as raw bytes.
void PrintTo(const LoginCase& c, std::ostream* out) { *out << c.name; }

// WithParamInterface and not TestWithParam, because UiTest already brings in the GoogleTest base
// class and a second copy would make its members ambiguous.
class LoginTest : public UiTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginTest, TypedPasswordOpensTheStoreOrStartsAWait) {
  const LoginCase& c = GetParam();
  MakeVault(c.setPassword);
  if (c.markerPageDamaged) damagePage(DbFile(), mapPages(DbFile(), WideToUtf8(c.setPassword)).keyRoot);
  // Taken after the damage is done, so the comparison at the end shows only what the login itself
  // wrote.
  const Bytes before = readFileBytes(DbFile());
  INT_PTR result = -2;
  // Steps are queued before DoModal, which does not return until the dialog has ended. They then
  // run from inside its modal loop.
  driver.Then([&](HWND dlg) {
    SetText(dlg, IDC_LOGIN_PASSWORD, c.typed);
    Click(dlg, IDOK);
    // A right password has ended the dialog by now, so its controls are looked at only after a
    // refusal. CloseDialog is needed there, or DoModal would go on waiting.
    if (!c.opens) {
      EXPECT_FALSE(IsEnabled(dlg, IDOK));
      EXPECT_FALSE(IsEnabled(dlg, IDC_LOGIN_PASSWORD));
      CloseDialog(dlg);
    }
  });
  // A login that neither opened nor started a wait has left the dialog open.
  driver.ThenOnSame([](HWND dlg) {
    // Reports and then closes, so that a dialog left open becomes a failed test and not a test run
    // that hangs.
    ADD_FAILURE() << "the dialog stayed open";
    CloseDialog(dlg);
  });
  CLoginDlg login;
  result = login.DoModal();
  EXPECT_EQ(c.opens ? IDOK : IDCANCEL, result);
  EXPECT_TRUE(DialogDriver::MessageBoxes().empty());
  if (c.opens) {
    // A damaged marker page is the window's to tell of, with the rescue.
    EXPECT_EQ(c.markerPageDamaged ? CString() : CString(ZARVIK_MARKER), Marker());
    // Marker() is empty for a missing store too, so on the damaged page this check is what proves
    // that the login opened one.
    EXPECT_NE(nullptr, g_pStore);
  } else {
    EXPECT_EQ(nullptr, g_pStore);  // nothing left dangling
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(1u, DialogDriver::Timers().size());
    EXPECT_EQ(1000u, DialogDriver::Timers()[0].elapse);
    // A refused password must leave the file as it was, byte for byte, with the damaged page
    // included.
    EXPECT_EQ(before, readFileBytes(DbFile()));
  }
}

// Trimming takes the blank, the tab and the ideographic space U+3000, but not the no-break space
// U+00A0, which stays part of the password and makes it wrong. The blank after \x3000 also ends
// the hex escape. An empty entry is tried on two vaults: it opens the one made with the default
// password and is refused by the one made with "pw", so it is replaced by the default and does not
// skip the check.
INSTANTIATE_TEST_SUITE_P(
    Passwords, LoginTest,
    ::testing::Values(LoginCase{"Right", L"pw", L"pw", true}, LoginCase{"Wrong", L"pw", L"pW", false},
                      LoginCase{"SurroundedBySpaces", L"pw", L" \t pw\x3000 ", true},
                      LoginCase{"NoBreakSpaceIsNotTrimmed", L"pw", L"pw\xa0", false},
                      LoginCase{"EmptyStandsForTheDefault", ZARVIK_DEFAULT_PASSWORD, L"", true},
                      LoginCase{"BlankStandsForTheDefault", ZARVIK_DEFAULT_PASSWORD, L"   ", true},
                      LoginCase{"DefaultTypedOut", ZARVIK_DEFAULT_PASSWORD, ZARVIK_DEFAULT_PASSWORD, true},
                      LoginCase{"EmptyIsNotAnyPassword", L"pw", L"", false},
                      LoginCase{"ThirtyTwoCharacters", k32, k32, true},
                      LoginCase{"ThirtyTwoChineseCharacters", k32Chinese, k32Chinese, true},
                      LoginCase{"Chinese", L"竹影", L"竹影", true},
                      LoginCase{"RightOnADamagedMarkerPage", L"pw", L"pw", true, true},
                      LoginCase{"WrongOnADamagedMarkerPage", L"pw", L"pW", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

using LoginDialogTest = UiTest;

// The only wrong password stands between over-long entries, two before it and one after. Had the
// first two counted, it would be the third failure and wait 4000 ms instead of 1000.
TEST_F(LoginDialogTest, OverLongEntryIsRefusedWithoutCounting) {
  MakeVault(L"pw");
  driver.Then([&](HWND dlg) {
    SetText(dlg, IDC_LOGIN_PASSWORD, k32 + L"3");
    Click(dlg, IDOK);
    SetText(dlg, IDC_LOGIN_PASSWORD, k32Chinese + L"三");
    Click(dlg, IDOK);
    // Both over-long entries are behind us and the button still works, so neither started a wait.
    EXPECT_TRUE(IsEnabled(dlg, IDOK));
    SetText(dlg, IDC_LOGIN_PASSWORD, L"wrong");
    // Starts the wait. The timer message sent by hand right after it ends the wait at once, so the
    // test does not have to sit through the second.
    Click(dlg, IDOK);
    ::SendMessageW(dlg, WM_TIMER, 0, 0);
    SetText(dlg, IDC_LOGIN_PASSWORD, k32 + L"3");
    Click(dlg, IDOK);
    SetText(dlg, IDC_LOGIN_PASSWORD, L"pw");
    Click(dlg, IDOK);
  });
  CLoginDlg login;
  EXPECT_EQ(IDOK, login.DoModal());
  const auto& boxes = DialogDriver::MessageBoxes();
  // One box for each over-long entry; the wrong password in between shows none.
  ASSERT_EQ(3u, boxes.size());
  for (const MessageBoxRequest& box : boxes) {
    EXPECT_EQ(CString(L"密码限32个字符，请重新输入!"), box.text);
    EXPECT_EQ(CString(L"ui_tests"), box.caption);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), box.type);
  }
  // The one wrong password in between waited one second: the over-long
  // entries did not count.
  ASSERT_EQ(1u, DialogDriver::Timers().size());
  EXPECT_EQ(1000u, DialogDriver::Timers()[0].elapse);
}

// Six wrong passwords each start a wait and the seventh ends the dialog by itself, which is why
// the step has no CloseDialog. The extra click inside each wait must not count: if it did, the
// seventh failure would come early and the list of waits would be shorter than six.
TEST_F(LoginDialogTest, WaitsDoubleAndTheSeventhWrongPasswordSaysSoAndEnds) {
  MakeVault(L"pw");
  const Bytes before = readFileBytes(DbFile());
  driver.Then([&](HWND dlg) {
    for (int attempt = 1; attempt <= 7; ++attempt) {
      SetText(dlg, IDC_LOGIN_PASSWORD, L"wrong");
      Click(dlg, IDOK);
      // The seventh click has ended the dialog, so its controls must not be touched any more.
      if (attempt == 7) break;
      EXPECT_FALSE(IsEnabled(dlg, IDOK));
      // Enter during the wait does nothing.
      Click(dlg, IDOK);
      ::SendMessageW(dlg, WM_TIMER, 0, 0);
      EXPECT_TRUE(IsEnabled(dlg, IDOK));
      EXPECT_TRUE(IsEnabled(dlg, IDC_LOGIN_PASSWORD));
      EXPECT_EQ(CString(L"wrong"), GetText(dlg, IDC_LOGIN_PASSWORD));  // the field keeps the text
    }
  });
  CLoginDlg login;
  EXPECT_EQ(IDCANCEL, login.DoModal());
  ASSERT_EQ(1u, DialogDriver::MessageBoxes().size());
  EXPECT_EQ(CString(kTooManyTriesMessage), DialogDriver::MessageBoxes()[0].text);
  EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), DialogDriver::MessageBoxes()[0].type);
  std::vector<UINT> waits;
  for (const auto& timer : DialogDriver::Timers()) {
    // The timer messages sent by hand carry 0 as their id, so they stand for the dialog's timer
    // only while it uses that same id.
    EXPECT_EQ(0u, timer.id);
    waits.push_back(timer.elapse);
  }
  // The n-th wait is 1000 × 2^(n-1) ms, so the sixth is 32000. There is no seventh entry, because
  // the last failure closes the dialog without waiting.
  EXPECT_EQ((std::vector<UINT>{1000, 2000, 4000, 8000, 16000, 32000}), waits);
  EXPECT_EQ(nullptr, g_pStore);
  EXPECT_EQ(before, readFileBytes(DbFile()));
}

// The line under the button after the n-th wrong password.
struct WrongLineCase {
  // How many wrong passwords are entered before the line is read.
  int wrong;
  const wchar_t* line;
};

void PrintTo(const WrongLineCase& c, std::ostream* out) { *out << c.wrong; }

class WrongPasswordLineTest : public UiTest, public ::testing::WithParamInterface<WrongLineCase> {};

// The line is read three times: during the last wait, after that wait has ended, and after one
// character has reached the field.
TEST_P(WrongPasswordLineTest, SaysTheWaitAndTheTriesLeftUntilTheNextTryIsTyped) {
  const WrongLineCase& c = GetParam();
  MakeVault(L"pw");
  driver.Then([&](HWND dlg) {
    EXPECT_EQ(CString(), GetText(dlg, IDC_LOGIN_STATUS));
    for (int attempt = 1; attempt <= c.wrong; ++attempt) {
      // Ends the previous wait, since a click during it would do nothing. Before the first attempt
      // there is no wait to end, and the last one is left running so that the line is first read
      // while it lasts.
      if (attempt > 1) ::SendMessageW(dlg, WM_TIMER, 0, 0);
      SetText(dlg, IDC_LOGIN_PASSWORD, L"wrong");
      Click(dlg, IDOK);
    }
    EXPECT_EQ(CString(c.line), GetText(dlg, IDC_LOGIN_STATUS));
    // The wait's end leaves it; typing the next try takes it away.
    ::SendMessageW(dlg, WM_TIMER, 0, 0);
    EXPECT_EQ(CString(c.line), GetText(dlg, IDC_LOGIN_STATUS));
    ::SendMessageW(::GetDlgItem(dlg, IDC_LOGIN_PASSWORD), WM_CHAR, L'p', 1);
    EXPECT_EQ(CString(), GetText(dlg, IDC_LOGIN_STATUS));
    CloseDialog(dlg);
  });
  CLoginDlg login;
  EXPECT_EQ(IDCANCEL, login.DoModal());
  // Even the sixth failure is told only in the line; the message box belongs to the seventh.
  EXPECT_TRUE(DialogDriver::MessageBoxes().empty());
}

// After n wrong passwords the line names a wait of 2^(n-1) seconds and 7 - n tries left. For n = 3
// that gives 4 seconds and 4 tries, for n = 6 it gives 32 seconds and 1 try.
INSTANTIATE_TEST_SUITE_P(Tries, WrongPasswordLineTest,
                         ::testing::Values(WrongLineCase{1, L"密码错误，请等待1秒后重试，还可以尝试6次。"},
                                           WrongLineCase{2, L"密码错误，请等待2秒后重试，还可以尝试5次。"},
                                           WrongLineCase{3, L"密码错误，请等待4秒后重试，还可以尝试4次。"},
                                           WrongLineCase{4, L"密码错误，请等待8秒后重试，还可以尝试3次。"},
                                           WrongLineCase{5, L"密码错误，请等待16秒后重试，还可以尝试2次。"},
                                           WrongLineCase{6, L"密码错误，请等待32秒后重试，还可以尝试1次。"}),
                         [](const auto& info) { return std::to_string(info.param.wrong); });

// The upper edge of the count: the right password is the seventh entry, the very one that would
// have ended the dialog had it been wrong.
TEST_F(LoginDialogTest, RightPasswordAfterSixWrongOnesStillOpens) {
  MakeVault(L"pw");
  driver.Then([&](HWND dlg) {
    for (int attempt = 1; attempt <= 6; ++attempt) {
      SetText(dlg, IDC_LOGIN_PASSWORD, L"wrong");
      Click(dlg, IDOK);
      ::SendMessageW(dlg, WM_TIMER, 0, 0);
    }
    SetText(dlg, IDC_LOGIN_PASSWORD, L"pw");
    Click(dlg, IDOK);
  });
  CLoginDlg login;
  EXPECT_EQ(IDOK, login.DoModal());
  EXPECT_EQ(CString(ZARVIK_MARKER), Marker());
}

// Keystrokes as the platform queues them for the window with the focus.
void Type(HWND window, const wchar_t* text) {
  // Posted and not sent, so each character takes its turn in the modal loop behind what is already
  // queued. The 1 is the repeat count.
  for (; *text; ++text) ::PostMessageW(window, WM_CHAR, *text, 1);
}
// Has to be posted: the dialog's loop passes queued messages to IsDialogMessage, which turns
// Return into a press of the default button, and a sent message would go round that. In the
// key-up's 0xC0000001 the low bit is a repeat count of one, and the two top bits say that the key
// was down and is now released.
void PressEnter(HWND window) {
  ::PostMessageW(window, WM_KEYDOWN, VK_RETURN, 1);
  ::PostMessageW(window, WM_KEYUP, VK_RETURN, 0xC0000001);
}

struct RetryCase {
  const char* name;
  bool byEnter;  // the wrong password was sent with Enter in the field, else by a click on the button
};

void PrintTo(const RetryCase& c, std::ostream* out) { *out << c.name; }

class LoginRetryTest : public UiTest, public ::testing::WithParamInterface<RetryCase> {};

// The wait runs out on the dialog's own timer, through the modal loop; then
// the next password can be typed straight away, over the rejected one.
TEST_P(LoginRetryTest, WhenTheWaitEndsTypingGoesIntoThePasswordFieldAgain) {
  MakeVault(L"pw");
  // Filled by the first step for the two callbacks of waitEnded, which are given no window of
  // their own. They hold it by reference, so it has to outlive DoModal.
  HWND dialog = nullptr;
  driver.Then([&](HWND dlg) {
    dialog = dlg;
    SetText(dlg, IDC_LOGIN_PASSWORD, L"wrong");
    if (GetParam().byEnter) {
      HWND field = ::GetDlgItem(dlg, IDC_LOGIN_PASSWORD);
      ::SetFocus(field);
      PressEnter(field);
    } else {
      // Real mouse messages, because pressing a button this way moves the focus onto it. The later
      // focus check then shows that the dialog brought the focus back to the field.
      HWND button = ::GetDlgItem(dlg, IDOK);
      ::PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
      ::PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    }
  });
  // The field is enabled before the password is submitted as well, so the test for a timer has to
  // come first: without it the callback could run before any wait had begun. It also keeps
  // IsEnabled from being asked about a dialog that is still null.
  WhenReady waitEnded([&] { return !DialogDriver::Timers().empty() && IsEnabled(dialog, IDC_LOGIN_PASSWORD); },
                      [&] {
                        HWND field = ::GetDlgItem(dialog, IDC_LOGIN_PASSWORD);
                        EXPECT_EQ(field, ::GetFocus());
                        // Start values that no selection can have, so a message that fills in
                        // nothing fails both checks below.
                        DWORD start = 1, end = 0;
                        ::SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                       reinterpret_cast<LPARAM>(&end));
                        EXPECT_EQ(0u, start);
                        EXPECT_EQ(5u, end);  // all of "wrong"
                        // With the focus elsewhere the keys would miss the field and the dialog
                        // would stay open, so the test gives up here and closes it.
                        if (::GetFocus() != field) return CloseDialog(dialog);
                        // The first character replaces the selected text and the field ends up
                        // holding "pw". Without the selection the old text would remain around it,
                        // and the entry would be refused with a second wait.
                        Type(::GetFocus(), L"pw");
                        PressEnter(::GetFocus());
                      });
  CLoginDlg login;
  EXPECT_EQ(IDOK, login.DoModal());
  EXPECT_EQ(1u, DialogDriver::Timers().size());
  EXPECT_EQ(CString(ZARVIK_MARKER), Marker());
}

INSTANTIATE_TEST_SUITE_P(Submitted, LoginRetryTest,
                         ::testing::Values(RetryCase{"ByEnterInTheField", true},
                                           RetryCase{"ByAClickOnTheButton", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginDialogTest, ClosingDuringAWaitCancels) {
  MakeVault(L"pw");
  driver.Then([&](HWND dlg) {
    SetText(dlg, IDC_LOGIN_PASSWORD, L"wrong");
    // No timer message follows, so the close arrives while the wait is still running and the
    // controls are disabled.
    Click(dlg, IDOK);
    ::SendMessageW(dlg, WM_CLOSE, 0, 0);
  });
  CLoginDlg login;
  EXPECT_EQ(IDCANCEL, login.DoModal());
}

TEST_F(LoginDialogTest, FileWithoutMarkerCanNeverBeLoggedInto) {
  // To SQLite a file of zero bytes is a valid empty database under whatever key is given. Opening
  // it therefore proves nothing about the password, and the login has to refuse because the marker
  // is missing.
  writeFileBytes(DbFile(), Bytes());
  driver.Then([&](HWND dlg) {
    // The empty entry tries the default password, the other an ordinary one.
    for (const wchar_t* typed : {L"", L"pw"}) {
      SetText(dlg, IDC_LOGIN_PASSWORD, typed);
      Click(dlg, IDOK);
      EXPECT_FALSE(IsEnabled(dlg, IDOK));
      ::SendMessageW(dlg, WM_TIMER, 0, 0);
    }
    CloseDialog(dlg);
  });
  CLoginDlg login;
  EXPECT_EQ(IDCANCEL, login.DoModal());
  // One wait for each entry: a file without a marker is treated like a wrong password, not like an
  // unreadable file.
  EXPECT_EQ(2u, DialogDriver::Timers().size());
}

// A file that cannot be read just now, and how it is made readable again.
struct UnreadableCase {
  const char* name;
  // Called from inside the dialog's step, just before the click, so the dialog is already open
  // when the file becomes unreadable.
  void (*hold)(const std::string& file);
  // Takes no argument: what has to be undone is kept in a global that the matching hold function
  // filled.
  void (*release)();
};

// Another program holds the file for longer than the store waits.
sqlite3* g_holder = nullptr;
// An exclusive transaction shuts out readers too, where a plain write lock would still let the
// login read. The ASSERT leaves only this helper, not the test that called it.
void HoldAsAnotherProgram(const std::string& file) {
  g_holder = openWithKey(file, "pw");
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(g_holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr));
}
// Nothing was written in the transaction, so the commit only gives up the lock and the file's
// bytes stay as they were.
void LetGo() {
  sqlite3_exec(g_holder, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(g_holder);
  g_holder = nullptr;
}

// The disk fails every read after the opening's read of the file header (a
// file that cannot be opened at all ends the program).
sqlite3_vfs* g_usualVfs = nullptr;
// The faulty file system is made SQLite's default, so a connection that names none goes through
// it. The usual default is remembered first, because ReadAgain has to put it back for the tests
// that follow. The count of 2 lets the first read through and fails from the second on.
void FailEveryRead(const std::string&) {
  installFaultVfs();
  g_usualVfs = sqlite3_vfs_find(nullptr);
  sqlite3_vfs_register(sqlite3_vfs_find(kFaultyCodecVfs), 1);
  armFault(FaultMode::kPersistent, 2);
}
void ReadAgain() {
  // Shows that the login really met the fault; otherwise the test could pass for some other
  // reason.
  EXPECT_TRUE(faultFired());
  disarmFault();
  // Registering a file system again with 1 makes it the default once more.
  sqlite3_vfs_register(g_usualVfs, 1);
}

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

class UnreadableLoginTest : public UiTest, public ::testing::WithParamInterface<UnreadableCase> {};

// Not the user's mistake: the right password is not counted as a wrong one,
// nothing waits, and the dialog is ready at once for the same entry; the
// next wrong password is still the first.
TEST_P(UnreadableLoginTest, SaysTheFileCannotBeReadNowAndCountsNothing) {
  const UnreadableCase& c = GetParam();
  MakeVault(L"pw");
  const Bytes before = readFileBytes(DbFile());
  driver.Then([&](HWND dlg) {
    c.hold(DbFile());
    SetText(dlg, IDC_LOGIN_PASSWORD, L"pw");
    Click(dlg, IDOK);
    // Released before anything is checked, so that a failed check cannot leave the file locked or
    // the faulty file system in place.
    c.release();
    EXPECT_EQ(nullptr, g_pStore);
    // No ASSERT in here: the steps below end the dialog whatever happened.
    const auto& boxes = DialogDriver::MessageBoxes();
    EXPECT_EQ(1u, boxes.size());
    for (const MessageBoxRequest& box : boxes) {
      EXPECT_EQ(CString(kUnreadableNowMessage), box.text);
      EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), box.type);
    }
    EXPECT_TRUE(DialogDriver::Timers().empty());
    EXPECT_TRUE(IsEnabled(dlg, IDOK));
    EXPECT_TRUE(IsEnabled(dlg, IDC_LOGIN_PASSWORD));
    EXPECT_EQ(::GetDlgItem(dlg, IDC_LOGIN_PASSWORD), ::GetFocus());
    EXPECT_EQ(CString(L"pw"), GetText(dlg, IDC_LOGIN_PASSWORD));
    SetText(dlg, IDC_LOGIN_PASSWORD, L"wrong");
    Click(dlg, IDOK);
    ::SendMessageW(dlg, WM_TIMER, 0, 0);
    SetText(dlg, IDC_LOGIN_PASSWORD, L"pw");
    Click(dlg, IDOK);
  });
  CLoginDlg login;
  EXPECT_EQ(IDOK, login.DoModal());
  EXPECT_EQ(CString(ZARVIK_MARKER), Marker());
  ASSERT_EQ(1u, DialogDriver::Timers().size());
  // The second wait would be 2000 ms, so 1000 shows that the unreadable try was not counted.
  EXPECT_EQ(1000u, DialogDriver::Timers()[0].elapse);
  EXPECT_EQ(1u, DialogDriver::MessageBoxes().size());
  // The reading, the refusals and the final login have all left the file alone.
  EXPECT_EQ(before, readFileBytes(DbFile()));
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableLoginTest,
                         ::testing::Values(UnreadableCase{"HeldByAnotherProgram", HoldAsAnotherProgram, LetGo},
                                           UnreadableCase{"DiskFailsToRead", FailEveryRead, ReadAgain}),
                         [](const auto& info) { return std::string(info.param.name); });

// The forced redraw runs the link's painting at once, and the mouse press is sent straight to the
// control. What the dialog asks the shell to open is then read from the driver's list.
TEST_F(LoginDialogTest, LinkShowsAndOpensTheMakersSite) {
  MakeVault(L"pw");
  driver.Then([&](HWND dlg) {
    EXPECT_EQ(CString(L"竹影保险箱登录"), WindowText(dlg));
    EXPECT_EQ(CString(ZARVIK_WEB_ADDRESS), GetText(dlg, IDC_WEB_LINK));
    EXPECT_EQ(::GetDlgItem(dlg, IDC_LOGIN_PASSWORD), ::GetFocus());
    HWND link = ::GetDlgItem(dlg, IDC_WEB_LINK);
    ::RedrawWindow(link, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ::SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0));
    CloseDialog(dlg);
  });
  CLoginDlg login;
  login.DoModal();
  ASSERT_EQ(1u, DialogDriver::ShellTargets().size());
  EXPECT_EQ(CString(ZARVIK_WEB_ADDRESS), DialogDriver::ShellTargets()[0]);
}

// ---- first start --------------------------------------------------------

struct EntryPairCase {
  const char* name;
  // Typed as they stand; trimming is left to the dialog.
  CString first, second;
  // Also decides the expected result. The first-start and change dialogs share this struct but
  // word their messages differently.
  const wchar_t* message;  // null: accepted
};

void PrintTo(const EntryPairCase& c, std::ostream* out) { *out << c.name; }

class SetPasswordTest : public UiTest, public ::testing::WithParamInterface<EntryPairCase> {};

TEST_P(SetPasswordTest, EntriesAreCheckedForAgreementThenLength) {
  const EntryPairCase& c = GetParam();
  // The last argument is true for the pairs that must be refused.
  driver.Then(EnterPair(IDC_SET_PASSWORD, c.first, IDC_REPEAT_PASSWORD, c.second, c.message != nullptr));
  CSetPasswordDlg dialog;
  const INT_PTR result = dialog.DoModal();
  if (c.message) {
    EXPECT_EQ(IDCANCEL, result);
    ASSERT_EQ(1u, DialogDriver::MessageBoxes().size());
    EXPECT_EQ(CString(c.message), DialogDriver::MessageBoxes()[0].text);
    EXPECT_EQ(nullptr, g_pStore);
    // A refused pair must not leave even an empty vault behind.
    EXPECT_FALSE(fileExists(DbFile()));
  } else {
    EXPECT_EQ(IDOK, result);
    EXPECT_TRUE(DialogDriver::MessageBoxes().empty());
    EXPECT_EQ(CString(ZARVIK_MARKER), Marker());
    // The open store would show the marker whatever key reached the disk. Closing it and opening
    // the file afresh proves which password it was made with.
    CloseStore();
    CString password = c.first;
    // Follows the dialog's own rule: blanks at the ends go, those inside stay, so "  Kq7 vX2m Lp9"
    // becomes "Kq7 vX2m Lp9".
    password.Trim();
    if (password.IsEmpty()) password = ZARVIK_DEFAULT_PASSWORD;
    g_pStore = new CPasswordStore(g_strDbPath, password);
    EXPECT_EQ(CString(ZARVIK_MARKER), Marker());
  }
}

// The last case breaks both rules with two different entries of 33 characters, and the message
// about disagreement wins, which fixes the order of the checks. Each refusal expects a single box,
// so neither a second complaint nor the weak password's question may follow it.
INSTANTIATE_TEST_SUITE_P(
    Entries, SetPasswordTest,
    ::testing::Values(EntryPairCase{"Agree", kStrong, kStrong, nullptr},
                      EntryPairCase{"AgreeUpToSpaces", L"  " + kStrong, kStrong + L"  ", nullptr},
                      EntryPairCase{"ThirtyTwo", kStrong32, kStrong32, nullptr},
                      EntryPairCase{"Differ", L"pw", L"pw2", L"两次输入不一致，请重新输入!"},
                      EntryPairCase{"OverLong", k32 + L"x", k32 + L"x", L"密码最长限32个字符,请重新输入!"},
                      EntryPairCase{"DifferAndOverLong", k32 + L"x", k32 + L"y", L"两次输入不一致，请重新输入!"}),
    [](const auto& info) { return std::string(info.param.name); });

using FirstStartTest = UiTest;

TEST_F(FirstStartTest, StoreThatCannotBeCreatedLeavesNoFileBehind) {
  // A folder where the journal should go makes every write fail.
  ASSERT_EQ(0, _wmkdir(g_strDbPath + L"-journal"));
  // The pair agrees, fits the length and is strong, so the one box expected below can come only
  // from the failed creation.
  driver.Then(EnterPair(IDC_SET_PASSWORD, kStrong, IDC_REPEAT_PASSWORD, kStrong, true));
  CSetPasswordDlg dialog;
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  ASSERT_EQ(1u, DialogDriver::MessageBoxes().size());
  EXPECT_EQ(CString(L"创建密码库失败，请检查磁盘空间和文件夹权限后重试。"), DialogDriver::MessageBoxes()[0].text);
  EXPECT_EQ(nullptr, g_pStore);
  EXPECT_FALSE(fileExists(DbFile()));
}

// A first start cut off (a power cut, a kill) leaves at most an unfinished
// file beside the vault's name; the next one clears it away.
TEST_F(FirstStartTest, LeftoversOfAFirstStartThatWasCutOffAreClearedAway) {
  const std::string unfinished = UnfinishedVaultPath(DbFile());
  writeFileBytes(unfinished, Bytes(3000, 0x5a));
  writeFileBytes(unfinished + "-journal", Bytes(700, 0xa5));
  // SQLite looks for a journal under this name when it opens the vault, so a stale one beside the
  // new file has to go as well.
  writeFileBytes(DbFile() + "-journal", Bytes(700, 0xa5));
  driver.Then(EnterPair(IDC_SET_PASSWORD, kStrong, IDC_REPEAT_PASSWORD, kStrong));
  CSetPasswordDlg dialog;
  EXPECT_EQ(IDOK, dialog.DoModal());
  EXPECT_EQ(CString(ZARVIK_MARKER), Marker());
  // The whole folder is listed, so a leftover under an unexpected name would show too. With one
  // name expected, the order of the listing does not matter.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(std::vector<std::string>{"mydb.dat"}, names);
}

TEST_F(FirstStartTest, VaultThatAppearedMeanwhileIsNeverTouched) {
  // The dialog is shown although a vault already exists, as if the file had come into being after
  // the program looked for it.
  MakeVault(L"other", 2);
  const Bytes before = readFileBytes(DbFile());
  driver.Then(EnterPair(IDC_SET_PASSWORD, kStrong, IDC_REPEAT_PASSWORD, kStrong, true));
  CSetPasswordDlg dialog;
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  ASSERT_EQ(1u, DialogDriver::MessageBoxes().size());
  EXPECT_EQ(CString(L"创建密码库失败，请检查磁盘空间和文件夹权限后重试。"), DialogDriver::MessageBoxes()[0].text);
  EXPECT_EQ(nullptr, g_pStore);
  EXPECT_EQ(before, readFileBytes(DbFile()));
  // The new vault is prepared under another name, and that file must be gone as well when the
  // vault's name turns out to be taken.
  EXPECT_FALSE(fileExists(UnfinishedVaultPath(DbFile())));
}

// ---- password change ------------------------------------------------------

class ChangePasswordTest : public UiTest, public ::testing::WithParamInterface<EntryPairCase> {};

TEST_P(ChangePasswordTest, EntriesAreCheckedForAgreementThenLength) {
  const EntryPairCase& c = GetParam();
  MakeVault(L"old");
  // The dialog works on the store that is already open, so one has to be in g_pStore before it is
  // shown.
  g_pStore = new CPasswordStore(g_strDbPath, L"old");
  driver.Then(EnterPair(IDC_NEW_PASSWORD, c.first, IDC_REPEAT_PASSWORD, c.second, c.message != nullptr));
  CChangePasswordDlg dialog;
  EXPECT_EQ(c.message ? IDCANCEL : IDOK, dialog.DoModal());
  // One box either way, because a successful change is announced, while a successful first start
  // is silent.
  ASSERT_EQ(1u, DialogDriver::MessageBoxes().size());
  EXPECT_EQ(CString(c.message ? c.message : kChanged), DialogDriver::MessageBoxes()[0].text);
  // Success is told with the information icon; a refusal keeps the exclamation.
  EXPECT_EQ(static_cast<UINT>(MB_OK | (c.message ? MB_ICONEXCLAMATION : MB_ICONINFORMATION)),
            DialogDriver::MessageBoxes()[0].type);
}

// "Agree" has blanks around the repetition only, so both entries are trimmed before they are
// compared. "Differ" is a matter of one capital letter, so the comparison heeds case.
INSTANTIATE_TEST_SUITE_P(
    Entries, ChangePasswordTest,
    ::testing::Values(EntryPairCase{"Agree", kStrong, L" " + kStrong + L" ", nullptr},
                      EntryPairCase{"Differ", L"new", L"New", L"两次输入的密码不一致，请重新输入!"},
                      EntryPairCase{"OverLong", k32 + L"x", k32 + L"x", L"密码长度过长，最长限32个字符"}),
    [](const auto& info) { return std::string(info.param.name); });

using PasswordChangeTest = UiTest;

TEST_F(PasswordChangeTest, AfterARestartOnlyTheNewPasswordOpensEveryRecord) {
  // 25 records, so that the re-keying has more to carry over than the marker.
  MakeVault(L"old", 25);
  g_pStore = new CPasswordStore(g_strDbPath, L"old");
  // Chinese and ASCII mixed, so the key is the same after the restart only if the change and the
  // login convert the text in the same way.
  driver.Then(EnterPair(IDC_NEW_PASSWORD, L"新密码-竹影-7Q", IDC_REPEAT_PASSWORD, L"新密码-竹影-7Q"));
  CChangePasswordDlg change;
  // Fatal, since the login below means nothing if the password was not changed.
  ASSERT_EQ(IDOK, change.DoModal());
  CloseStore();  // the program ends; the next start logs in

  driver.Then([&](HWND dlg) {
    SetText(dlg, IDC_LOGIN_PASSWORD, L"old");
    Click(dlg, IDOK);
    EXPECT_FALSE(IsEnabled(dlg, IDOK));
    ::SendMessageW(dlg, WM_TIMER, 0, 0);
    SetText(dlg, IDC_LOGIN_PASSWORD, L"新密码-竹影-7Q");
    Click(dlg, IDOK);
  });
  CLoginDlg login;
  ASSERT_EQ(IDOK, login.DoModal());
  CStringArray rows;
  g_pStore->ListRecords(rows);
  // ListRecords gives a flat array of four strings to a record, here 100 in all.
  ASSERT_EQ(25 * 4, rows.GetSize());
  // Records are numbered from 0, so the last is 24 and its strings stand at 96 to 99. This is
  // number 97 and the next check reads 99; decrypting the last record shows that the new key
  // reaches to the end of the list.
  EXPECT_EQ(CString(L"记录 24"), rows[24 * 4 + 1]);
  EXPECT_EQ(CString(L"secret"), rows[24 * 4 + 3]);
}

TEST_F(PasswordChangeTest, FailedChangeSaysSoAndKeepsTheDialogOpen) {
  MakeVault(L"old", 3);
  g_pStore = new CPasswordStore(g_strDbPath, L"old");
  // Another connection holding the write lock makes the re-key fail.
  sqlite3* other = openWithKey(DbFile(), "old");
  // Takes the write lock but still lets others read, so the open store goes on working and only
  // the re-keying fails.
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
  driver.Then([&](HWND dlg) {
    EXPECT_EQ(CString(L"修改登录密码"), WindowText(dlg));
    SetText(dlg, IDC_NEW_PASSWORD, kStrong);
    SetText(dlg, IDC_REPEAT_PASSWORD, kStrong);
    Click(dlg, IDOK);
    // The failed change must leave the dialog open, with both entries still in place for the
    // second click.
    EXPECT_TRUE(::IsWindow(dlg));
    // Gives up the lock with nothing written. The second click then succeeds without the password
    // being typed again.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    Click(dlg, IDOK);
  });
  CChangePasswordDlg change;
  EXPECT_EQ(IDOK, change.DoModal());
  sqlite3_close(other);
  ASSERT_EQ(2u, DialogDriver::MessageBoxes().size());
  EXPECT_EQ(CString(L"修改密码失败，登录密码没有改变，请稍后重试。"), DialogDriver::MessageBoxes()[0].text);
  EXPECT_EQ(CString(kChanged), DialogDriver::MessageBoxes()[1].text);
  CloseStore();
  g_pStore = new CPasswordStore(g_strDbPath, kStrong);
  EXPECT_EQ(CString(ZARVIK_MARKER), Marker());
}

// ---- what is typed at once, and empty entries ------------------------------

enum class Dialog { kLogin, kFirstStart, kChange };

struct DialogFields {
  int first, second;  // the password fields in tab order; second 0: none
};

// The two dialogs that set a password use the same id for the repetition, each in its own
// template.
DialogFields FieldsOf(Dialog dialog) {
  switch (dialog) {
    case Dialog::kLogin: return {IDC_LOGIN_PASSWORD, 0};
    case Dialog::kFirstStart: return {IDC_SET_PASSWORD, IDC_REPEAT_PASSWORD};
    case Dialog::kChange: return {IDC_NEW_PASSWORD, IDC_REPEAT_PASSWORD};
  }
  return {};
}

// Keys as a keyboard sends them, into the input queue: each goes to the
// window that has the keyboard focus when it is read.
void TypeOnKeyboard(const wchar_t* keys) {
  // All events are gathered and handed over in one SendInput call, so other keyboard input cannot
  // get in between them.
  std::vector<INPUT> inputs;
  const auto key = [&inputs](BYTE code, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = code;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  };
  for (; *keys; ++keys) {
    // The low byte is the key's code and the high byte holds the shift state it needs in the
    // current keyboard layout. An "A" therefore becomes four events (Shift down, A down, A up,
    // Shift up), and a "b" only two.
    const SHORT scan = ::VkKeyScanW(*keys);
    // Shift is the only modifier handled, so the texts must not need Ctrl or Alt.
    const bool shift = (HIBYTE(scan) & 1) != 0;
    if (shift) key(VK_SHIFT, false);
    key(LOBYTE(scan), false);
    key(LOBYTE(scan), true);
    if (shift) key(VK_SHIFT, true);
  }
  // SendInput returns how many events went in; fewer than asked means the input was blocked. The
  // ASSERT ends only this function, so the calling step goes on.
  ASSERT_EQ(inputs.size(), ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)));
}

class PasswordDialogKeysTest : public UiTest {
 protected:
  // A vault for the dialog to work on: the login finds one under `password`,
  // the change works on it open; the first start finds none.
  void Prepare(Dialog dialog, const CString& password) {
    if (dialog == Dialog::kFirstStart) return;
    MakeVault(password);
    if (dialog == Dialog::kChange) g_pStore = new CPasswordStore(g_strDbPath, password);
  }

  // All three dialogs are constructed, but only the chosen one is shown.
  static INT_PTR Run(Dialog dialog) {
    CLoginDlg login;
    CSetPasswordDlg firstStart;
    CChangePasswordDlg change;
    switch (dialog) {
      case Dialog::kLogin: return login.DoModal();
      case Dialog::kFirstStart: return firstStart.DoModal();
      case Dialog::kChange: return change.DoModal();
    }
    return -1;
  }

  // Whether the vault file opens under `password` now.
  bool OpensUnder(const CString& password) {
    // Besides answering, this replaces the open store: the old one is closed first and the new one
    // stays in g_pStore even when the password is wrong. That lets a test ask about two passwords
    // in a row. Without a file it answers false before a store is made on that path.
    CloseStore();
    if (!fileExists(DbFile())) return false;
    g_pStore = new CPasswordStore(g_strDbPath, password);
    return Marker() == ZARVIK_MARKER;
  }
};

struct TypedCase {
  const char* name;
  Dialog dialog;
  // A tab goes on to the repetition and the final \r submits.
  const wchar_t* keys;  // typed the moment the dialog shows, no click first
  // The texts of the boxes expected, in order; none where the dialog succeeds silently.
  std::vector<CString> boxes;
};

void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.name; }

class TypedAtOnceTest : public PasswordDialogKeysTest, public ::testing::WithParamInterface<TypedCase> {};

// A space typed while the OK button had the focus pressed it: the vault was
// made under the built-in password while the user believed it was under theirs.
TEST_P(TypedAtOnceTest, LandsInTheFirstFieldAndTabGoesOnInTemplateOrder) {
  const TypedCase& c = GetParam();
  // The login must find a vault already under the password that is typed, while the change starts
  // from another one. The first start makes no vault and ignores it.
  Prepare(c.dialog, c.dialog == Dialog::kLogin ? L"Abc 123 Xyz 789" : L"old");
  int focused = 0;
  driver
      .Then([&](HWND dlg) {
        // Read before any key is sent, since the keys move the focus.
        focused = ::GetDlgCtrlID(::GetFocus());
        TypeOnKeyboard(c.keys);
      })
      .ThenOnSame([](HWND dlg) {  // the keys are read before the driver's timer comes round
        ADD_FAILURE() << "the keys left the dialog open";
        CloseDialog(dlg);
      });
  EXPECT_EQ(IDOK, Run(c.dialog));
  EXPECT_EQ(FieldsOf(c.dialog).first, focused);
  std::vector<CString> boxes;
  for (const MessageBoxRequest& box : DialogDriver::MessageBoxes()) boxes.push_back(box.text);
  EXPECT_EQ(c.boxes, boxes);
  // The password has blanks inside, so this holds only if each of them went into the fields and
  // none pressed a button.
  EXPECT_TRUE(OpensUnder(L"Abc 123 Xyz 789"));
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, TypedAtOnceTest,
    ::testing::Values(TypedCase{"Login", Dialog::kLogin, L"Abc 123 Xyz 789\r", {}},
                      TypedCase{"FirstStart", Dialog::kFirstStart, L"Abc 123 Xyz 789\tAbc 123 Xyz 789\r", {}},
                      TypedCase{"Change", Dialog::kChange, L"Abc 123 Xyz 789\tAbc 123 Xyz 789\r", {kChanged}}),
    [](const auto& info) { return std::string(info.param.name); });

struct EmptyCase {
  const char* name;
  Dialog dialog;
  int answer;
};

void PrintTo(const EmptyCase& c, std::ostream* out) { *out << c.name; }

class EmptyEntryTest : public PasswordDialogKeysTest, public ::testing::WithParamInterface<EmptyCase> {};

// Enter in the repetition with nothing (or only blanks) typed.
TEST_P(EmptyEntryTest, AsksBeforeTheBuiltInPasswordBecomesTheKey) {
  const EmptyCase& c = GetParam();
  const DialogFields fields = FieldsOf(c.dialog);
  Prepare(c.dialog, L"old");
  // Stays 0 if the dialog ends after the answer, because the step that sets it runs only while the
  // dialog is open.
  int focusedAfterNo = 0;
  driver.Answer({c.answer});
  driver
      .Then([&](HWND dlg) {
        // Only the repetition gets blanks and the first field stays empty. Both are empty once
        // trimmed, so they agree and the question is what comes next.
        SetText(dlg, fields.second, L"  ");
        // WM_NEXTDLGCTL with TRUE takes a window handle and moves the focus the way the Tab key
        // does, keeping the default button in step, which a bare SetFocus does not.
        const HWND second = ::GetDlgItem(dlg, fields.second);
        ::SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(second), TRUE);
        TypeOnKeyboard(L"\r");
      })
      .ThenOnSame([&](HWND dlg) {  // only while the dialog stays open
        focusedAfterNo = ::GetDlgCtrlID(::GetFocus());
        CloseDialog(dlg);
      });
  const bool yes = c.answer == IDYES;
  EXPECT_EQ(yes ? IDOK : IDCANCEL, Run(c.dialog));
  // After No the focus is back in the first field, ready for a password.
  EXPECT_EQ(yes ? 0 : fields.first, focusedAfterNo);
  const auto& boxes = DialogDriver::MessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(CString(L"没有输入密码。不设密码时，任何人都能用本程序打开这个密码文件。仍然不设密码吗?"), boxes[0].text);
  // MB_DEFBUTTON2 puts the focus on No, so one Enter too many does not agree to having no
  // password.
  EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION), boxes[0].type);
  // Only a change answered with Yes goes on to a second box, the one that reports success.
  const bool confirmed = yes && c.dialog == Dialog::kChange;
  EXPECT_EQ(confirmed ? 2u : 1u, boxes.size());
  if (confirmed) {
    EXPECT_EQ(CString(kChanged), boxes[1].text);
  }
  // Under which key the file is afterwards (the first start answered No made none).
  EXPECT_EQ(yes, OpensUnder(ZARVIK_DEFAULT_PASSWORD));
  // The old password still opens the file only where the change was answered with No. After Yes
  // the key has changed, and the first start had no vault under it to begin with.
  EXPECT_EQ(!yes && c.dialog == Dialog::kChange, OpensUnder(L"old"));
}

INSTANTIATE_TEST_SUITE_P(Answers, EmptyEntryTest,
                         ::testing::Values(EmptyCase{"FirstStartYes", Dialog::kFirstStart, IDYES},
                                           EmptyCase{"FirstStartNo", Dialog::kFirstStart, IDNO},
                                           EmptyCase{"ChangeYes", Dialog::kChange, IDYES},
                                           EmptyCase{"ChangeNo", Dialog::kChange, IDNO}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

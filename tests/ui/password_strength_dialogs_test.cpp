// The new login password's strength in the first-start and change-password
// dialogs: the line under the fields as it is typed, the question before a
// weak password is taken, and room for every line at the system DPI (these
// tests run at 96 DPI and, the suites named Scaled..., at 144 DPI too).
#include "res/resource.h"
#include "support/vault_files.h"
#include "ui/change_password_dlg.h"
#include "ui/password_strength_line.h"
#include "ui/set_password_dlg.h"
#include "ui/ui_fixture.h"
#include "ui/ui_texts.h"
#include "zarvik_settings.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs the same tests over the two dialogs in which a new login password is chosen, first start
// and change, with the dialog as the test parameter. A test readies the vault with Prepare and
// queues its steps and message-box answers on the driver. It then calls Run, and the steps act on
// the open dialog while Run waits for it to close. Values captured in the steps are compared after
// Run returns. OpensUnder comes last, because it closes the global store and opens the file anew.
// The layout tests measure the controls of the same dialogs.
enum class Dialog { kFirstStart, kChange };

const char* NameOf(Dialog dialog) { return dialog == Dialog::kFirstStart ? "FirstStart" : "Change"; }

// Only the first field's id differs between the dialogs; the tests use the same ids for the
// repetition, the strength line and the hint in both.
int FirstFieldOf(Dialog dialog) { return dialog == Dialog::kFirstStart ? IDC_SET_PASSWORD : IDC_NEW_PASSWORD; }

class StrengthDialogTest : public UiTest {
 protected:
  // The first start finds no vault; the change works on one open under "old".
  void Prepare(Dialog dialog) {
    if (dialog == Dialog::kFirstStart) return;
    MakeVault(L"old");
    g_pStore = new CPasswordStore(g_strDbPath, L"old");
  }

  // DoModal returns only once the dialog has ended, so whatever a test wants done inside must be
  // queued on the driver before this call.
  static INT_PTR Run(Dialog dialog) {
    if (dialog == Dialog::kFirstStart) return CSetPasswordDlg().DoModal();
    return CChangePasswordDlg().DoModal();
  }

  // Whether the vault file opens under `password` now.
  bool OpensUnder(const CString& password) {
    // The store left by the dialog or by an earlier call goes first, so that the answer comes from
    // the file and the given password alone.
    CloseStore();
    // A first start answered with No leaves no file; that counts as not opening, and no store is
    // constructed for it.
    if (!fileExists(DbFile())) return false;
    g_pStore = new CPasswordStore(g_strDbPath, password);
    CString marker;
    g_pStore->ReadMarker(marker);
    // The proof is the marker read back through the new store. That store stays in g_pStore even
    // when the password was wrong, and the next call closes it.
    return marker == ZARVIK_MARKER;
  }
};

// Keystrokes into an edit control, one by one, as its window procedure gets them.
void TypeInto(HWND dialog, int id, const wchar_t* text) {
  const HWND field = ::GetDlgItem(dialog, id);
  // Sent rather than posted: each character has been handled when the call returns, so a test may
  // read the strength line straight after typing.
  for (; *text; ++text) ::SendMessageW(field, WM_CHAR, *text, 1);
}

void Backspaces(HWND dialog, int id, int count) {
  const HWND field = ::GetDlgItem(dialog, id);
  for (int i = 0; i < count; ++i) ::SendMessageW(field, WM_CHAR, VK_BACK, 1);
}

// ---- the line's texts ------------------------------------------------------

TEST(StrengthLineText, SaysTheClassAndTheTimeAtTenBillionGuessesASecond) {
  // The time is 10^log10Guesses / 10^10 seconds: 13 gives 1000 seconds, about 17 minutes. Class
  // and time words change at different points: 11.9 and 13 share the minutes but not the class,
  // while 13 and 14 share the class but not the time.
  const std::pair<double, const wchar_t*> table[] = {
      {0, L"强度：很弱 — 被复制的密码文件几秒内就能被猜出"},
      {11.9, L"强度：很弱 — 被复制的密码文件几分钟内就能被猜出"},  // 80 seconds
      {13, L"强度：弱 — 被复制的密码文件几分钟内就能被猜出"},      // 17 minutes
      {14, L"强度：弱 — 被复制的密码文件几小时内就能被猜出"},      // 3 hours
      {16, L"强度：一般 — 被复制的密码文件几天内就能被猜出"},      // 12 days
      {17, L"强度：一般 — 被复制的密码文件几个月内就能被猜出"},    // 4 months
      {18, L"强度：强 — 被复制的密码文件几年内就能被猜出"},        // 3 years
      {20, L"强度：很强 — 普通计算机猜上百年也猜不出"},            // 300 years
  };
  for (const auto& [log10Guesses, line] : table)
    EXPECT_EQ(CString(line), StrengthLineText(log10Guesses)) << log10Guesses;
}

// ---- the line as the password is typed -------------------------------------

struct TypedLine {
  const wchar_t* password;
  const wchar_t* line;
};

// One password of each class, as zxcvbn and our dictionaries estimate them.
const TypedLine kTypedLines[] = {
    {L"woaini1314", L"强度：很弱 — 被复制的密码文件几秒内就能被猜出"},
    {L"e2e 竹影", L"强度：弱 — 被复制的密码文件几小时内就能被猜出"},
    {L"Bamboo-Shade-37", L"强度：一般 — 被复制的密码文件几天内就能被猜出"},
    {L"Abc 123 Xyz 789", L"强度：强 — 被复制的密码文件几年内就能被猜出"},
    {L"Kq7 vX2m Lp9", L"强度：很强 — 普通计算机猜上百年也猜不出"},
};

class StrengthLineTest : public StrengthDialogTest, public ::testing::WithParamInterface<Dialog> {};

TEST_P(StrengthLineTest, FollowsWhatIsTypedIntoTheNewPassword) {
  const Dialog dialog = GetParam();
  const int first = FirstFieldOf(dialog);
  Prepare(dialog);
  std::vector<CString> lines;
  CString hint, forgotten, afterRepeat, afterClearing;
  driver.Then([&](HWND dlg) {
    lines.push_back(GetText(dlg, IDC_PASSWORD_STRENGTH));  // nothing typed yet
    hint = GetText(dlg, IDC_STRENGTH_HINT);
    // Only the first-start dialog is asked for this text; for the change dialog the string stays
    // empty, which is what the check below expects.
    if (dialog == Dialog::kFirstStart) forgotten = GetText(dlg, IDC_FORGOTTEN_PASSWORD);
    for (const TypedLine& typed : kTypedLines) {
      // More backspaces than the longest password here has characters (15), so each one is typed
      // into an empty field. In the first round there is nothing to delete.
      Backspaces(dlg, first, 40);
      TypeInto(dlg, first, typed.password);
      lines.push_back(GetText(dlg, IDC_PASSWORD_STRENGTH));
    }
    // The repetition does not change the line; emptying the field empties it.
    TypeInto(dlg, IDC_REPEAT_PASSWORD, L"x");
    afterRepeat = GetText(dlg, IDC_PASSWORD_STRENGTH);
    Backspaces(dlg, first, 40);
    afterClearing = GetText(dlg, IDC_PASSWORD_STRENGTH);
    CloseDialog(dlg);
  });
  EXPECT_EQ(IDCANCEL, Run(dialog));
  // The leading empty string stands for the line read before anything was typed.
  std::vector<CString> expected{CString()};
  for (const TypedLine& typed : kTypedLines) expected.push_back(typed.line);
  EXPECT_EQ(expected, lines);
  // Index 4 is the last password typed before the repetition; it must follow the table if entries
  // are added at its end.
  EXPECT_EQ(CString(kTypedLines[4].line), afterRepeat);
  EXPECT_EQ(CString(), afterClearing);
  EXPECT_EQ(CString(L"几个互不相关的词，或几个汉字，就能在32个字符内组成强密码。"), hint);
  EXPECT_EQ(dialog == Dialog::kFirstStart ? CString(L"请牢记登录密码：忘记后，任何人都无法恢复密码文件中的记录。")
                                          : CString(),
            forgotten);
  EXPECT_TRUE(DialogDriver::MessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Dialogs, StrengthLineTest, ::testing::Values(Dialog::kFirstStart, Dialog::kChange),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

// ---- the question before a weak password -----------------------------------

struct WeakCase {
  Dialog dialog;
  const wchar_t* password;
  int answer;
};

// Builds the test's name, in which gtest allows only letters, digits and underscores: the change
// dialog, "qq123456" and IDNO give "ChangeNoqq123456". Names must be unique within the suite, so
// two passwords differing only in punctuation would clash. The passwords must be ASCII, as
// std::isalnum is defined only for unsigned char values and EOF.
std::string NameOf(const WeakCase& c) {
  std::string name = NameOf(c.dialog);
  name += c.answer == IDYES ? "Yes" : "No";
  for (const wchar_t* p = c.password; *p; ++p) name += std::isalnum(*p) ? static_cast<char>(*p) : '_';
  return name;
}

void PrintTo(const WeakCase& c, std::ostream* out) { *out << NameOf(c); }

class WeakPasswordTest : public StrengthDialogTest, public ::testing::WithParamInterface<WeakCase> {};

TEST_P(WeakPasswordTest, IsTakenOnlyAfterAQuestionThatDefaultsToNo) {
  const WeakCase& c = GetParam();
  const int first = FirstFieldOf(c.dialog);
  Prepare(c.dialog);
  // Stays 0 if the second step never runs, which is how a dialog closed by Yes shows itself below.
  int focusedAfterNo = 0;
  driver.Answer({c.answer});
  driver
      .Then([&](HWND dlg) {
        SetText(dlg, first, c.password);
        SetText(dlg, IDC_REPEAT_PASSWORD, c.password);
        ::SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(::GetDlgItem(dlg, IDC_REPEAT_PASSWORD)), TRUE);
        Click(dlg, IDOK);
      })
      .ThenOnSame([&](HWND dlg) {  // only while the dialog stays open
        // The focus was put on the repetition before OK, so finding it on the first field means
        // that the dialog moved it there after the No.
        focusedAfterNo = ::GetDlgCtrlID(::GetFocus());
        CloseDialog(dlg);
      });
  const bool yes = c.answer == IDYES;
  EXPECT_EQ(yes ? IDOK : IDCANCEL, Run(c.dialog));
  EXPECT_EQ(yes ? 0 : first, focusedAfterNo);
  const auto& boxes = DialogDriver::MessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(CString(L"这个登录密码很弱：拿到密码文件副本的人，用一台普通计算机几秒内就能猜出它，看到全部记录。\n\n"
                    L"仍然使用这个密码吗?"),
            boxes[0].text);
  EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION), boxes[0].type);
  // A completed change adds a second box with its success message; a first start shows the
  // question alone.
  const bool changed = yes && c.dialog == Dialog::kChange;
  ASSERT_EQ(changed ? 2u : 1u, boxes.size());
  if (changed) {
    EXPECT_EQ(CString(kPasswordChangedMessage), boxes[1].text);
  }
  // No stores nothing: the first start made no file, the change left the old key.
  EXPECT_EQ(yes, OpensUnder(c.password));
  // The old password still opens the file only after a change answered with No. After Yes the key
  // is the new one, and a first start never had a vault under "old".
  EXPECT_EQ(!yes && c.dialog == Dialog::kChange, OpensUnder(L"old"));
}

INSTANTIATE_TEST_SUITE_P(Answers, WeakPasswordTest,
                         ::testing::Values(WeakCase{Dialog::kFirstStart, L"woaini1314", IDNO},
                                           WeakCase{Dialog::kFirstStart, L"woaini1314", IDYES},
                                           WeakCase{Dialog::kFirstStart, L"5201314", IDNO},
                                           WeakCase{Dialog::kChange, L"qq123456", IDNO},
                                           WeakCase{Dialog::kChange, L"qq123456", IDYES},
                                           WeakCase{Dialog::kChange, L"a", IDYES}),
                         [](const auto& info) { return NameOf(info.param); });

using StrongPasswordTest = StrengthDialogTest;

// Just above the line of 10^12 guesses: no question.
TEST_F(StrongPasswordTest, IsTakenWithoutAQuestion) {
  Prepare(Dialog::kFirstStart);
  // The table above puts this password in the class 弱, so the question belongs to 很弱 alone.
  driver.Then(EnterPair(IDC_SET_PASSWORD, L"e2e 竹影", IDC_REPEAT_PASSWORD, L"e2e 竹影"));
  EXPECT_EQ(IDOK, Run(Dialog::kFirstStart));
  EXPECT_TRUE(DialogDriver::MessageBoxes().empty());
  EXPECT_TRUE(OpensUnder(L"e2e 竹影"));
}

// ---- room for the lines ------------------------------------------------------

// The text's height when the static control `id` lays it out at its width.
int TextHeight(HWND dialog, int id) {
  // DT_CALCRECT draws nothing: with DT_WORDBREAK it keeps the rectangle's width and moves its
  // bottom to fit the wrapped text.
  const HWND control = ::GetDlgItem(dialog, id);
  RECT rect{};
  ::GetClientRect(control, &rect);
  const HDC dc = ::GetDC(control);
  // A fresh DC holds the system font, so the control's own must be selected or the height would be
  // measured for the wrong letters.
  const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
  const CString text = WindowText(control);
  ::DrawTextW(dc, text, text.GetLength(), &rect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  return rect.bottom - rect.top;
}

// Turns the control's screen rectangle into the dialog's client coordinates, comparable with other
// controls and with GetClientRect. The 2 counts the rectangle's corners, mapped as two points.
RECT RectIn(HWND dialog, int id) {
  RECT rect{};
  ::GetWindowRect(::GetDlgItem(dialog, id), &rect);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

int TestDpi() {
  // Without the variable the expected DPI is 96.
  const char* dpi = std::getenv("ZARVIK_TEST_DPI");
  return dpi ? std::atoi(dpi) : 96;
}

class ScaledStrengthDialogTest : public StrengthDialogTest, public ::testing::WithParamInterface<Dialog> {};

TEST_P(ScaledStrengthDialogTest, EveryLineFitsAboveTheButton) {
  const Dialog dialog = GetParam();
  Prepare(dialog);
  driver.Then([&](HWND dlg) {
    // Makes sure that the run has the DPI it claims; otherwise a run meant for 144 could pass on a
    // 96 DPI layout.
    EXPECT_EQ(TestDpi(), ::GetDeviceCaps(::GetDC(nullptr), LOGPIXELSY));
    // Listed from top to bottom, the order on which the loop over their positions relies.
    std::vector<int> lines{IDC_PASSWORD_STRENGTH, IDC_STRENGTH_HINT};
    if (dialog == Dialog::kFirstStart) lines.push_back(IDC_FORGOTTEN_PASSWORD);
    RECT client{};
    ::GetClientRect(dlg, &client);
    const RECT button = RectIn(dlg, IDOK);
    EXPECT_LE(button.bottom, client.bottom);
    LONG above = RectIn(dlg, IDC_REPEAT_PASSWORD).bottom;
    for (int id : lines) {
      const RECT rect = RectIn(dlg, id);
      EXPECT_GE(rect.top, above) << id;
      EXPECT_LE(rect.bottom, button.top) << id;
      EXPECT_LE(rect.right, client.right) << id;
      // Each line's bottom is the least top allowed for the next, so the lines may touch but not
      // overlap.
      above = rect.bottom;
    }
    // Each class's line, the longest time words among them, stands whole.
    for (double log10Guesses : {0.0, 13.0, 14.0, 16.0, 17.0, 18.0, 20.0}) {
      // Set directly, so that every class is measured without finding a password for it.
      SetText(dlg, IDC_PASSWORD_STRENGTH, StrengthLineText(log10Guesses));
      const RECT rect = RectIn(dlg, IDC_PASSWORD_STRENGTH);
      EXPECT_LE(TextHeight(dlg, IDC_PASSWORD_STRENGTH), rect.bottom - rect.top) << log10Guesses;
    }
    for (int id : lines) {
      // Already measured above with each class's text.
      if (id == IDC_PASSWORD_STRENGTH) continue;
      const RECT rect = RectIn(dlg, id);
      EXPECT_LE(TextHeight(dlg, id), rect.bottom - rect.top) << id;
    }
    CloseDialog(dlg);
  });
  EXPECT_EQ(IDCANCEL, Run(dialog));
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ScaledStrengthDialogTest, ::testing::Values(Dialog::kFirstStart, Dialog::kChange),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

}  // namespace

// 生成随机密码's dialog by window messages: the choices it opens with and
// keeps in the registry for the next time (defaults where a value is bad),
// 换一个, the line of the entropy, choices that make nothing, a draw that
// fails, and Cancel.
#include "ui/generator_dlg.h"
#include "res/resource.h"
#include "ui/generated_text_width.h"
#include "ui/generator_settings.h"
#include "ui/ui_fixture.h"
#include "ui/ui_texts.h"
#include "ui/user_settings.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Opens the real generator dialog modally and checks its controls, the password it hands back and
// the choices it stores. A test queues its steps on `driver` before DoModal, which blocks until a
// step ends the dialog; the steps note results in captured locals, which are compared once DoModal
// has returned. The registry values listed here are the state shared between dialog runs, so the
// fixture clears them around each test. Some tests skip the dialog and call ReadGeneratorChoices
// directly on stored values, and the last fixture swaps the source of random bytes to make draws
// fail.
constexpr const wchar_t* kValues[] = {kGeneratorModeValue,       kGeneratorLengthValue, kGeneratorClassesValue,
                                      kGeneratorLookAlikesValue, kGeneratorWordsValue,  kGeneratorSeparatorValue};

// Deleting a value that does not exist merely returns an error, which is ignored, so this works
// from any starting state. A new generator setting has to join kValues, or it leaks from one test
// into the next.
void DeleteGeneratorValues() {
  for (const wchar_t* name : kValues) ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kSettingsKey, name);
}

// Writes the number straight to the registry, without SaveGeneratorChoices, so that a test can
// store one the dialog would not offer. A failed ASSERT here leaves only this helper; the calling
// test runs on.
void SetDword(const wchar_t* name, DWORD value) {
  ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, name, REG_DWORD, &value, sizeof value));
}

// Clearing in the constructor lets a test count on the defaults whatever was stored before it;
// clearing in the destructor keeps its choices from later tests.
class GeneratorDialogTest : public UiTest {
 protected:
  GeneratorDialogTest() { DeleteGeneratorValues(); }
  ~GeneratorDialogTest() override { DeleteGeneratorValues(); }
};

bool IsChecked(HWND dlg, int id) { return ::IsDlgButtonChecked(dlg, id) == BST_CHECKED; }

// A person's click on a check box or radio button: its state, then its BN_CLICKED.
void Check(HWND dlg, int id, bool checked) {
  ::CheckDlgButton(dlg, id, checked ? BST_CHECKED : BST_UNCHECKED);
  // CheckDlgButton changes the box without notifying the dialog, and Click only sends the
  // notification. The state has to come first, since the handler runs during Click.
  Click(dlg, id);
}
// Sets both buttons because CheckDlgButton, unlike a real click on an automatic radio button, does
// not clear the other one of the group.
void ChooseMode(HWND dlg, int id) {
  ::CheckDlgButton(dlg, IDC_GEN_CHARACTERS, id == IDC_GEN_CHARACTERS ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(dlg, IDC_GEN_PASSPHRASE, id == IDC_GEN_PASSPHRASE ? BST_CHECKED : BST_UNCHECKED);
  Click(dlg, id);
}
// CB_SETCURSEL does not make the combo box send CBN_SELCHANGE, so the notification is sent by hand
// with the control's handle, as the combo box would send it.
void ChooseSeparator(HWND dlg, int index) {
  ::SendDlgItemMessageW(dlg, IDC_GEN_SEPARATOR, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_GEN_SEPARATOR, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dlg, IDC_GEN_SEPARATOR)));
}

// Built with the program's own EntropyBits and format text: a match shows that the dialog
// describes the right choices, not that the count of bits itself is right.
CString EntropyLine(const GeneratorChoices& choices) {
  CString line;
  line.Format(kEntropyLine, EntropyBits(choices));
  return line;
}

// The words of a passphrase, split at its separator.
std::vector<CString> Words(const CString& text, wchar_t separator) {
  // Starting with one empty word makes the count the separators plus one: "ab.cd" gives 2, an
  // empty text gives 1, and two separators in a row give an empty word between them.
  std::vector<CString> words(1);
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] == separator) {
      words.emplace_back();
    } else {
      words.back() += text[i];
    }
  }
  return words;
}

// What the dialog shows of its choices.
GeneratorChoices Shown(HWND dlg) {
  GeneratorChoices shown;
  shown.mode = IsChecked(dlg, IDC_GEN_PASSPHRASE) ? GeneratorMode::kPassphrase : GeneratorMode::kCharacters;
  // With no success flag asked for, an empty or non-numeric field reads as 0.
  shown.length = static_cast<int>(::GetDlgItemInt(dlg, IDC_GEN_LENGTH, nullptr, FALSE));
  const int boxes[] = {IDC_GEN_CAPITALS, IDC_GEN_SMALL, IDC_GEN_DIGITS, IDC_GEN_SYMBOLS};
  // Cleared first, since a fresh GeneratorChoices starts with the default classes. The order of
  // `boxes` fixes the bits: capitals 1, small 2, digits 4, symbols 8, so the first three checked
  // give 0x7.
  shown.classes = 0;
  for (int i = 0; i < 4; ++i) {
    if (IsChecked(dlg, boxes[i])) shown.classes |= 1u << i;
  }
  shown.leaveOutLookAlikes = IsChecked(dlg, IDC_GEN_NO_LOOKALIKES);
  shown.words = static_cast<int>(::GetDlgItemInt(dlg, IDC_GEN_WORDS, nullptr, FALSE));
  shown.separator = static_cast<int>(::SendDlgItemMessageW(dlg, IDC_GEN_SEPARATOR, CB_GETCURSEL, 0, 0));
  return shown;
}

// EXPECT rather than ASSERT, so one run reports every field that differs. A field added to
// GeneratorChoices needs a line here, or its differences pass unnoticed.
void ExpectChoices(const GeneratorChoices& expected, const GeneratorChoices& actual) {
  EXPECT_EQ(expected.mode, actual.mode);
  EXPECT_EQ(expected.length, actual.length);
  EXPECT_EQ(expected.classes, actual.classes);
  EXPECT_EQ(expected.leaveOutLookAlikes, actual.leaveOutLookAlikes);
  EXPECT_EQ(expected.words, actual.words);
  EXPECT_EQ(expected.separator, actual.separator);
}

TEST_F(GeneratorDialogTest, OpensWithTheDefaultsAndAgainDrawsAnother) {
  CString first;
  CString second;
  driver.Then([&](HWND dlg) {
    ExpectChoices(GeneratorChoices{}, Shown(dlg));
    first = GetText(dlg, IDC_GEN_RESULT);
    EXPECT_EQ(kDefaultGeneratedLength, first.GetLength());
    EXPECT_EQ(EntropyLine(GeneratorChoices{}), GetText(dlg, IDC_GEN_ENTROPY));
    EXPECT_TRUE(IsEnabled(dlg, IDOK));
    EXPECT_FALSE(IsEnabled(dlg, IDC_GEN_WORDS));
    EXPECT_FALSE(IsEnabled(dlg, IDC_GEN_SEPARATOR));
    // Read-only, and wide and high enough for the longest password whole.
    HWND result = ::GetDlgItem(dlg, IDC_GEN_RESULT);
    EXPECT_TRUE(::GetWindowLongPtrW(result, GWL_STYLE) & ES_READONLY);
    Click(dlg, IDC_GEN_AGAIN);
    second = GetText(dlg, IDC_GEN_RESULT);
    EXPECT_EQ(kDefaultGeneratedLength, second.GetLength());
    EXPECT_NE(first, second);
    Click(dlg, IDOK);
  });
  CGeneratorDlg dialog;
  ASSERT_EQ(IDOK, dialog.DoModal());
  // OK must hand over the password on show, the second draw, and not make another.
  EXPECT_EQ(second, CString(dialog.Password()));
  EXPECT_TRUE(DialogDriver::MessageBoxes().empty());
}

// Each run opens with what 使用 ended the one before with; Cancel keeps nothing.
TEST_F(GeneratorDialogTest, ChoicesAreKeptAcrossRunsByUseOnly) {
  GeneratorChoices passphrase;
  passphrase.mode = GeneratorMode::kPassphrase;
  passphrase.words = 7;
  passphrase.separator = 2;
  // Copied from `passphrase` so that 7 words and separator 2 are still expected after the run in
  // character mode: the settings of the mode not in use are kept too.
  GeneratorChoices characters = passphrase;
  characters.mode = GeneratorMode::kCharacters;
  characters.length = 12;
  characters.classes = 0x7;
  characters.leaveOutLookAlikes = true;

  driver.Then([&](HWND dlg) {
    ChooseMode(dlg, IDC_GEN_PASSPHRASE);
    EXPECT_TRUE(IsEnabled(dlg, IDC_GEN_WORDS));
    EXPECT_FALSE(IsEnabled(dlg, IDC_GEN_LENGTH));
    SetText(dlg, IDC_GEN_WORDS, L"7");
    ChooseSeparator(dlg, 2);
    // Read only after the last change, because a change of choices replaces the password.
    // Separator 2 is the full stop, so 7 words carry 6 of them.
    const CString shown = GetText(dlg, IDC_GEN_RESULT);
    EXPECT_EQ(7u, Words(shown, L'.').size()) << shown.GetString();
    EXPECT_EQ(EntropyLine(passphrase), GetText(dlg, IDC_GEN_ENTROPY));
    Click(dlg, IDOK);
  });
  {
    // A new dialog object for each run, so no member carries choices over from the run before.
    CGeneratorDlg dialog;
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(7u, Words(dialog.Password(), L'.').size());
  }
  driver.Then([&](HWND dlg) {
    ExpectChoices(passphrase, Shown(dlg));
    EXPECT_EQ(7u, Words(GetText(dlg, IDC_GEN_RESULT), L'.').size());
    ChooseMode(dlg, IDC_GEN_CHARACTERS);
    SetText(dlg, IDC_GEN_LENGTH, L"12");
    Check(dlg, IDC_GEN_SYMBOLS, false);
    Check(dlg, IDC_GEN_NO_LOOKALIKES, true);
    const CString shown = GetText(dlg, IDC_GEN_RESULT);
    EXPECT_EQ(12, shown.GetLength());
    EXPECT_EQ(std::wstring::npos, std::wstring(shown.GetString()).find_first_of(L"!#$%&()*+-./:;<=>?@[]^_{}~0Oo1lI"))
        << shown.GetString();
    EXPECT_EQ(EntropyLine(characters), GetText(dlg, IDC_GEN_ENTROPY));
    Click(dlg, IDOK);
  });
  {
    CGeneratorDlg dialog;
    ASSERT_EQ(IDOK, dialog.DoModal());
  }
  driver.Then([&](HWND dlg) {
    ExpectChoices(characters, Shown(dlg));
    EXPECT_EQ(12, GetText(dlg, IDC_GEN_RESULT).GetLength());
    // The new length takes effect at once, but this run is cancelled: the stored length must still
    // be 12 at the end.
    SetText(dlg, IDC_GEN_LENGTH, L"30");
    EXPECT_EQ(30, GetText(dlg, IDC_GEN_RESULT).GetLength());
    CloseDialog(dlg);
  });
  {
    CGeneratorDlg dialog;
    ASSERT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ(CString(), CString(dialog.Password()));
  }
  ExpectChoices(characters, ReadGeneratorChoices());
}

// One bad registry value: `name` becomes part of the test's name, so it must be unique and hold
// only letters, digits or underscores; `value` is the registry name that `number` is stored under.
struct BadValueCase {
  const char* name;
  const wchar_t* value;
  DWORD number;
};

// googletest finds this by the argument's namespace; without it a failure would print the struct's
// raw bytes.
void PrintTo(const BadValueCase& c, std::ostream* out) { *out << c.name; }

class GeneratorBadValueTest : public GeneratorDialogTest, public ::testing::WithParamInterface<BadValueCase> {};

// A value out of its range gives way to its default; the others stay as kept.
TEST_P(GeneratorBadValueTest, FallsBackToTheDefault) {
  GeneratorChoices kept;
  kept.mode = GeneratorMode::kPassphrase;
  kept.length = 40;
  kept.classes = 0x9;
  kept.leaveOutLookAlikes = true;
  kept.words = 8;
  kept.separator = 3;
  SaveGeneratorChoices(kept);
  // Comes after the save, which would otherwise overwrite the bad number with a good one.
  SetDword(GetParam().value, GetParam().number);
  GeneratorChoices expected = kept;
  const GeneratorChoices defaults;
  // A std::wstring, so that the comparisons below look at the text and not at the pointers.
  const std::wstring name = GetParam().value;
  if (name == kGeneratorModeValue) expected.mode = defaults.mode;
  if (name == kGeneratorLengthValue) expected.length = defaults.length;
  if (name == kGeneratorClassesValue) expected.classes = defaults.classes;
  if (name == kGeneratorLookAlikesValue) expected.leaveOutLookAlikes = defaults.leaveOutLookAlikes;
  if (name == kGeneratorWordsValue) expected.words = defaults.words;
  if (name == kGeneratorSeparatorValue) expected.separator = defaults.separator;
  ExpectChoices(expected, ReadGeneratorChoices());
}

// Several numbers lie one step outside the range: 65 after the longest length of 64, 9 after 8
// words, and 16 as the bit above the four classes (1 + 2 + 4 + 8 = 15). 0xFFFFFFFF turns into -1
// as an int, so a check of the upper limit alone, made after the conversion, would let it through.
INSTANTIATE_TEST_SUITE_P(Values, GeneratorBadValueTest,
                         ::testing::Values(BadValueCase{"Mode2", kGeneratorModeValue, 2},
                                           BadValueCase{"Length7", kGeneratorLengthValue, 7},
                                           BadValueCase{"Length65", kGeneratorLengthValue, 65},
                                           BadValueCase{"NoClass", kGeneratorClassesValue, 0},
                                           BadValueCase{"Class16", kGeneratorClassesValue, 16},
                                           BadValueCase{"LookAlikes2", kGeneratorLookAlikesValue, 2},
                                           BadValueCase{"Words3", kGeneratorWordsValue, 3},
                                           BadValueCase{"Words9", kGeneratorWordsValue, 9},
                                           BadValueCase{"Separator4", kGeneratorSeparatorValue, 4},
                                           BadValueCase{"LengthHuge", kGeneratorLengthValue, 0xFFFFFFFF}),
                         [](const auto& info) { return std::string(info.param.name); });

// 30 is a length the dialog accepts, so only the type makes this value bad. The size covers two
// digits and the terminating null.
TEST_F(GeneratorDialogTest, AValueOfAnotherTypeFallsBackToTheDefault) {
  ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kGeneratorLengthValue, REG_SZ, L"30",
                                             3 * sizeof(wchar_t)));
  EXPECT_EQ(kDefaultGeneratedLength, ReadGeneratorChoices().length);
}

// No class, or a length or word count out of range: the field is empty,
// the line says why, and nothing can be used.
TEST_F(GeneratorDialogTest, ChoicesThatMakeNothingSayWhy) {
  driver.Then([&](HWND dlg) {
    for (int id : {IDC_GEN_CAPITALS, IDC_GEN_SMALL, IDC_GEN_DIGITS, IDC_GEN_SYMBOLS}) Check(dlg, id, false);
    EXPECT_EQ(CString(), GetText(dlg, IDC_GEN_RESULT));
    EXPECT_EQ(CString(kNoClassChosenLine), GetText(dlg, IDC_GEN_ENTROPY));
    EXPECT_FALSE(IsEnabled(dlg, IDOK));
    EXPECT_FALSE(IsEnabled(dlg, IDC_GEN_AGAIN));
    // A single class is enough to make a password again, at the unchanged default length.
    Check(dlg, IDC_GEN_DIGITS, true);
    EXPECT_EQ(kDefaultGeneratedLength, GetText(dlg, IDC_GEN_RESULT).GetLength());
    EXPECT_TRUE(IsEnabled(dlg, IDOK));
    for (const wchar_t* length : {L"7", L"65", L""}) {
      SetText(dlg, IDC_GEN_LENGTH, length);
      EXPECT_EQ(CString(), GetText(dlg, IDC_GEN_RESULT)) << length;
      EXPECT_EQ(CString(kLengthOutOfRangeLine), GetText(dlg, IDC_GEN_ENTROPY));
      EXPECT_FALSE(IsEnabled(dlg, IDOK));
    }
    // The length field is still empty from the loop, yet the line below speaks of the words: only
    // the limits of the chosen mode count.
    ChooseMode(dlg, IDC_GEN_PASSPHRASE);
    SetText(dlg, IDC_GEN_WORDS, L"3");
    EXPECT_EQ(CString(), GetText(dlg, IDC_GEN_RESULT));
    EXPECT_EQ(CString(kWordsOutOfRangeLine), GetText(dlg, IDC_GEN_ENTROPY));
    // Enter takes nothing either.
    ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  // Had the IDOK just sent been accepted, the dialog would be gone, this step dropped and
  // DoModal's result IDOK. The message goes directly to the dialog because a disabled button does
  // not block it.
  driver.ThenOnSame([](HWND dlg) { CloseDialog(dlg); });
  CGeneratorDlg dialog;
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
}

// A global because the source is a plain function pointer and cannot capture anything. It outlasts
// a test, so each test sets it before its dialog opens.
bool g_sourceFails = false;

bool SometimesFailingSource(unsigned char* bytes, ULONG count) {
  if (g_sourceFails) return false;
  // rand() moves on with each byte, so draws within the same clock tick still differ; the cast
  // keeps the low 8 bits of the sum.
  for (ULONG i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(::GetTickCount() + i * 37 + rand());
  return true;
}

class FailingSourceTest : public GeneratorDialogTest {
 protected:
  // Replaces the random source of the whole process and keeps the previous one, which the
  // destructor must put back for the tests that follow.
  FailingSourceTest() { m_before = SetRandomBytesSource(&SometimesFailingSource); }
  ~FailingSourceTest() override { SetRandomBytesSource(m_before); }

 private:
  RandomBytesSource m_before = nullptr;
};

// 换一个 with a generator that fails says so, and the password shown stays.
TEST_F(FailingSourceTest, AFailedDrawSaysSoAndChangesNothing) {
  g_sourceFails = false;
  CString shown;
  driver.Then([&](HWND dlg) {
    shown = GetText(dlg, IDC_GEN_RESULT);
    ASSERT_EQ(kDefaultGeneratedLength, shown.GetLength());
    // Switched on inside the step, since the draw made on opening has to succeed for there to be a
    // password to keep.
    g_sourceFails = true;
    Click(dlg, IDC_GEN_AGAIN);
    // Changing the length asks for a draw too, which fails as well: with the click above, that
    // makes the two message boxes counted below.
    SetText(dlg, IDC_GEN_LENGTH, L"30");
    EXPECT_EQ(shown, GetText(dlg, IDC_GEN_RESULT));
    // The line still describes the password on show, made with the defaults, although the length
    // field now says 30.
    EXPECT_EQ(EntropyLine(GeneratorChoices{}), GetText(dlg, IDC_GEN_ENTROPY));
    EXPECT_TRUE(IsEnabled(dlg, IDOK));
    Click(dlg, IDOK);
  });
  CGeneratorDlg dialog;
  ASSERT_EQ(IDOK, dialog.DoModal());
  EXPECT_EQ(shown, CString(dialog.Password()));
  ASSERT_EQ(2u, DialogDriver::MessageBoxes().size());
  for (const MessageBoxRequest& box : DialogDriver::MessageBoxes()) {
    EXPECT_EQ(CString(kNotGeneratedMessage), box.text);
  }
  // The choices of the password taken, not of the draw that failed.
  EXPECT_EQ(kDefaultGeneratedLength, ReadGeneratorChoices().length);
}

// A generator that fails from the start: said once, nothing shown, nothing to use.
TEST_F(FailingSourceTest, AFailedFirstDrawLeavesNothingToUse) {
  // Set before DoModal, so the draw made while the dialog opens is the one that fails.
  g_sourceFails = true;
  driver.Then([&](HWND dlg) {
    EXPECT_EQ(CString(), GetText(dlg, IDC_GEN_RESULT));
    EXPECT_FALSE(IsEnabled(dlg, IDOK));
    CloseDialog(dlg);
  });
  CGeneratorDlg dialog;
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  ASSERT_EQ(1u, DialogDriver::MessageBoxes().size());
  EXPECT_EQ(CString(kNotGeneratedMessage), DialogDriver::MessageBoxes()[0].text);
}

// At 100 % and at 150 % (the suites named Scaled... run at 144 DPI too):
// the longest passwords, 64 of the widest character or 8 words of 8
// letters, stand whole in the field, every line of them in view.
using ScaledGeneratorDialogTest = GeneratorDialogTest;

// The alias gives these tests a suite name of their own without a new fixture class.
TEST_F(ScaledGeneratorDialogTest, TheLongestPasswordsStandWholeInTheField) {
  driver.Then([&](HWND dlg) {
    HWND result = ::GetDlgItem(dlg, IDC_GEN_RESULT);
    const wchar_t widest = WidestGeneratedCharacter(result);
    const HDC dc = ::GetDC(result);
    // A fresh device context holds the system font; without selecting the field's own font the
    // line height would be measured for the wrong one.
    const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(result, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(result, dc);
    const std::wstring longWord(8, L'w');
    std::wstring words = longWord;
    // Starts at 1 because the first word is already there. Eight words of 8 letters and 7 hyphens
    // make 71 characters, more than the 64 of the other text.
    for (int i = 1; i < kMaxPassphraseWords; ++i) words += L"-" + longWord;
    for (const std::wstring& text : {std::wstring(kMaxGeneratedLength, widest), words}) {
      ::SetWindowTextW(result, text.c_str());
      RECT format{};
      ::SendMessageW(result, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
      const int lines = static_cast<int>(::SendMessageW(result, EM_GETLINECOUNT, 0, 0));
      // The field must not have scrolled: the end could be in view only because the first line has
      // moved out.
      EXPECT_EQ(0, ::SendMessageW(result, EM_GETFIRSTVISIBLELINE, 0, 0));
      // Gives the top left corner of the last character, hence size() - 1, with x in the low word
      // and y in the high one. Both are read as signed, since a position scrolled out of view is
      // negative. Adding the line height to y gives the bottom edge that must fit.
      const LRESULT last = ::SendMessageW(result, EM_POSFROMCHAR, text.size() - 1, 0);
      EXPECT_LE(static_cast<short>(HIWORD(last)) + metrics.tmHeight, format.bottom) << lines << " lines";
      EXPECT_LE(static_cast<short>(LOWORD(last)), format.right);
    }
    CloseDialog(dlg);
  });
  CGeneratorDlg dialog;
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
}

}  // namespace

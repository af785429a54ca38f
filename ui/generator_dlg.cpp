/*
 * Runs the generator as a loop between the controls and the shown password. Opening fills the
 * controls from the registry; from then on a changed choice or a press of the again button leads
 * to Draw, which reads the controls afresh and shows either a new password or the reason there is
 * none. The result field holds the password until OnOK copies it to m_password. After a successful
 * draw m_choices holds the choices behind the shown password, so OnOK saves those rather than
 * reading the controls again.
 */
#include "ui/generator_dlg.h"

#include "framework/message_box.h"
#include "res/resource.h"
#include "ui/generator_settings.h"
#include "ui/secret_text.h"
#include "ui/ui_texts.h"

#include <commctrl.h>

#include <cwchar>

namespace {

// The box at index i stands for bit i of the classes mask, so the order here must follow the bits:
// digits, at index 2, is the value 4.
constexpr int kClassBoxes[kPasswordClassCount] = {IDC_GEN_CAPITALS, IDC_GEN_SMALL, IDC_GEN_DIGITS, IDC_GEN_SYMBOLS};
constexpr int kCharacterControls[] = {IDC_GEN_LENGTH, IDC_GEN_LENGTH_SPIN, IDC_GEN_CAPITALS,     IDC_GEN_SMALL,
                                      IDC_GEN_DIGITS, IDC_GEN_SYMBOLS,     IDC_GEN_NO_LOOKALIKES};
constexpr int kPassphraseControls[] = {IDC_GEN_WORDS, IDC_GEN_WORDS_SPIN, IDC_GEN_SEPARATOR};

bool IsChecked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// The number in edit `id`, or -1 when it holds none.
int ReadNumber(HWND dialog, int id) {
  BOOL read = FALSE;
  const UINT value = ::GetDlgItemInt(dialog, id, &read, FALSE);
  // The cap keeps the cast to int within range; a larger number reads as -1, just like an empty
  // field.
  return read && value <= 1000 ? static_cast<int>(value) : -1;
}

}  // namespace

BEGIN_MESSAGE_MAP(CGeneratorDlg, CDialog)
  ON_BN_CLICKED(IDC_GEN_CHARACTERS, &CGeneratorDlg::OnChoiceChanged)
  ON_BN_CLICKED(IDC_GEN_PASSPHRASE, &CGeneratorDlg::OnChoiceChanged)
  ON_BN_CLICKED(IDC_GEN_CAPITALS, &CGeneratorDlg::OnChoiceChanged)
  ON_BN_CLICKED(IDC_GEN_SMALL, &CGeneratorDlg::OnChoiceChanged)
  ON_BN_CLICKED(IDC_GEN_DIGITS, &CGeneratorDlg::OnChoiceChanged)
  ON_BN_CLICKED(IDC_GEN_SYMBOLS, &CGeneratorDlg::OnChoiceChanged)
  ON_BN_CLICKED(IDC_GEN_NO_LOOKALIKES, &CGeneratorDlg::OnChoiceChanged)
  ON_EN_CHANGE(IDC_GEN_LENGTH, &CGeneratorDlg::OnChoiceChanged)
  ON_EN_CHANGE(IDC_GEN_WORDS, &CGeneratorDlg::OnChoiceChanged)
  ZARVIK_MAP_ENTRY(WM_COMMAND, CBN_SELCHANGE, IDC_GEN_SEPARATOR, self->OnChoiceChanged(); return 0;)
  ON_BN_CLICKED(IDC_GEN_AGAIN, &CGeneratorDlg::OnAgain)
END_MESSAGE_MAP()

CGeneratorDlg::CGeneratorDlg(CWnd* parent) : CDialog(IDD_GENERATOR, parent) {
  // The spin buttons' class, whoever runs the dialog.
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_UPDOWN_CLASS};
  ::InitCommonControlsEx(&classes);
}

BOOL CGeneratorDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_choices = ReadGeneratorChoices();
  // Setting an edit's text sends EN_CHANGE at once, while later controls are still unset. Without
  // the flag Draw would run on half-filled controls and could overwrite m_choices while
  // ShowChoices is still reading it.
  m_bShowing = true;
  ::SendDlgItemMessageW(m_hWnd, IDC_GEN_LENGTH_SPIN, UDM_SETRANGE32, kMinGeneratedLength, kMaxGeneratedLength);
  ::SendDlgItemMessageW(m_hWnd, IDC_GEN_WORDS_SPIN, UDM_SETRANGE32, kMinPassphraseWords, kMaxPassphraseWords);
  ::SendDlgItemMessageW(m_hWnd, IDC_GEN_LENGTH, EM_LIMITTEXT, 2, 0);
  ::SendDlgItemMessageW(m_hWnd, IDC_GEN_WORDS, EM_LIMITTEXT, 1, 0);
  // The separator is kept as an index into this box, so the names must stand in the order of the
  // separator numbers.
  for (const wchar_t* name : kSeparatorNames) {
    ::SendDlgItemMessageW(m_hWnd, IDC_GEN_SEPARATOR, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  ShowChoices();
  m_bShowing = false;
  // One draw with every control set, in place of those the flag held back.
  Draw();
  ::SetFocus(::GetDlgItem(m_hWnd, IDOK));
  // FALSE tells the dialog manager to leave the focus where it was just put.
  return FALSE;
}

void CGeneratorDlg::ShowChoices() {
  const bool characters = m_choices.mode == GeneratorMode::kCharacters;
  // Each by itself: the check boxes lie between the two radio buttons' ids.
  ::CheckDlgButton(m_hWnd, IDC_GEN_CHARACTERS, characters ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, IDC_GEN_PASSPHRASE, characters ? BST_UNCHECKED : BST_CHECKED);
  ::SetDlgItemInt(m_hWnd, IDC_GEN_LENGTH, static_cast<UINT>(m_choices.length), FALSE);
  for (int i = 0; i < kPasswordClassCount; ++i) {
    ::CheckDlgButton(m_hWnd, kClassBoxes[i], (m_choices.classes & (1u << i)) ? BST_CHECKED : BST_UNCHECKED);
  }
  ::CheckDlgButton(m_hWnd, IDC_GEN_NO_LOOKALIKES, m_choices.leaveOutLookAlikes ? BST_CHECKED : BST_UNCHECKED);
  ::SetDlgItemInt(m_hWnd, IDC_GEN_WORDS, static_cast<UINT>(m_choices.words), FALSE);
  ::SendDlgItemMessageW(m_hWnd, IDC_GEN_SEPARATOR, CB_SETCURSEL, static_cast<WPARAM>(m_choices.separator), 0);
}

// Returns the controls as they stand, valid or not: length and words may be -1, separator is -1
// (CB_ERR) when nothing is selected, and classes may be 0. Test the result with AreValidChoices
// before generating from it.
GeneratorChoices CGeneratorDlg::ReadChoices() const {
  GeneratorChoices choices;
  choices.mode = IsChecked(m_hWnd, IDC_GEN_PASSPHRASE) ? GeneratorMode::kPassphrase : GeneratorMode::kCharacters;
  choices.length = ReadNumber(m_hWnd, IDC_GEN_LENGTH);
  // The loop only adds bits, so it must start from none, whatever the default is. Capitals and
  // digits checked give 1 | 4 = 5.
  choices.classes = 0;
  for (int i = 0; i < kPasswordClassCount; ++i) {
    if (IsChecked(m_hWnd, kClassBoxes[i])) choices.classes |= 1u << i;
  }
  choices.leaveOutLookAlikes = IsChecked(m_hWnd, IDC_GEN_NO_LOOKALIKES);
  choices.words = ReadNumber(m_hWnd, IDC_GEN_WORDS);
  choices.separator = static_cast<int>(::SendDlgItemMessageW(m_hWnd, IDC_GEN_SEPARATOR, CB_GETCURSEL, 0, 0));
  return choices;
}

void CGeneratorDlg::Draw() {
  // A local copy: m_choices must keep the choices of the password still shown until a new one
  // replaces it.
  const GeneratorChoices choices = ReadChoices();
  const bool characters = choices.mode == GeneratorMode::kCharacters;
  for (int id : kCharacterControls) ::EnableWindow(::GetDlgItem(m_hWnd, id), characters);
  for (int id : kPassphraseControls) ::EnableWindow(::GetDlgItem(m_hWnd, id), !characters);
  HWND result = ::GetDlgItem(m_hWnd, IDC_GEN_RESULT);
  if (!AreValidChoices(choices)) {
    // Found by elimination: a passphrase failure is told as the word count, and among characters
    // the length is tested first. A length of 5 with no class checked therefore gets the length
    // line; the class line is left for a length in range.
    const wchar_t* why = !characters ? kWordsOutOfRangeLine
                         : choices.length < kMinGeneratedLength || choices.length > kMaxGeneratedLength
                             ? kLengthOutOfRangeLine
                             : kNoClassChosenLine;
    WipeEditText(result);
    ::SetDlgItemTextW(m_hWnd, IDC_GEN_ENTROPY, why);
  } else {
    GeneratedPassword password;
    if (GeneratePassword(choices, password)) {
      // Wiped only once the new password exists, so that a failed draw leaves the old one in the
      // field.
      WipeEditText(result);
      ::SetWindowTextW(result, password.text);
      CString line;
      line.Format(kEntropyLine, EntropyBits(choices));
      ::SetDlgItemTextW(m_hWnd, IDC_GEN_ENTROPY, line);
      m_choices = choices;
    } else {
      // The field keeps what it showed, and the line with it.
      AfxMessageBox(kNotGeneratedMessage, MB_OK | MB_ICONEXCLAMATION);
    }
  }
  // Taken from the field, not from how this draw went: after a failed draw the earlier password
  // can still be used. Drawing again depends on the choices alone, so a failure can be retried.
  const bool shown = ::GetWindowTextLengthW(result) > 0;
  ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), shown);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_GEN_AGAIN), AreValidChoices(choices));
}

void CGeneratorDlg::OnChoiceChanged() {
  if (!m_bShowing) Draw();
}

void CGeneratorDlg::OnAgain() { Draw(); }

void CGeneratorDlg::OnOK() {
  // Enter while nothing is shown takes nothing.
  HWND result = ::GetDlgItem(m_hWnd, IDC_GEN_RESULT);
  if (!::IsWindowEnabled(::GetDlgItem(m_hWnd, IDOK)) || ::GetWindowTextLengthW(result) == 0) return;
  ::GetWindowTextW(result, m_password.text, kMaxGeneratedText + 1);
  // Must follow the copy, since the wipe empties the field. Password() reads m_password, which
  // does not need the window.
  WipeEditText(result);
  SaveGeneratorChoices(m_choices);
  EndDialog(IDOK);
}

void CGeneratorDlg::OnCancel() {
  // Done while the field still exists, before the base class ends the dialog.
  WipeEditText(::GetDlgItem(m_hWnd, IDC_GEN_RESULT));
  CDialog::OnCancel();
}

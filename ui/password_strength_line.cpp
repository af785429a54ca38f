/*
 * Turns the estimated guesses for a typed login password into a line of text and, on OK, into a
 * question. Both entry points go through EstimateEntry, so they judge the same trimmed text, and
 * only the base-10 logarithm of the guesses comes out of it.
 */
#include "ui/password_strength_line.h"

#include "base/secure_wipe.h"
#include "framework/message_box.h"
#include "store/text_convert.h"
#include "strength/crack_time.h"
#include "strength/password_strength.h"
#include "ui/password_entry.h"
#include "ui/secret_text.h"
#include "ui/ui_texts.h"

namespace {

// The estimate of the trimmed entry; the copies made of it are wiped.
double EstimateEntry(CWnd& dialog, int entryId, bool& empty) {
  CString entry = ReadPasswordEntry(dialog, entryId);
  const CSecretTexts secrets{&entry};
  empty = entry.IsEmpty();
  // The 0 is no estimate: callers must look at empty first, or an empty entry would count as weak.
  if (empty) return 0;
  std::string utf8 = WideToUtf8(entry);
  const double log10Guesses = EstimatePasswordStrength(utf8).log10Guesses;
  // The UTF-8 copy is not among secrets, so it is wiped by hand once the estimate is taken.
  WipeString(utf8);
  return log10Guesses;
}

const wchar_t* CrackTimeText(double log10Guesses) {
  // The enumerator's value is the index, so the texts must keep the enumeration's order.
  return kCrackTimeTexts[static_cast<int>(CrackTimeOf(log10Guesses))];
}

}  // namespace

CString StrengthLineText(double log10Guesses) {
  const StrengthClass strength = StrengthClassOf(log10Guesses);
  CString meaning;
  if (strength == StrengthClass::kVeryStrong)
    meaning = kNeverGuessedText;
  else
    meaning.Format(kGuessedWithinFormat, CrackTimeText(log10Guesses));
  CString line;
  line.Format(kStrengthLineFormat, kStrengthClassTexts[static_cast<int>(strength)], meaning.GetString());
  return line;
}

void ShowPasswordStrength(CWnd& dialog, int entryId, int lineId) {
  bool empty = false;
  const double log10Guesses = EstimateEntry(dialog, entryId, empty);
  if (CWnd* line = dialog.GetDlgItem(lineId)) line->SetWindowText(empty ? CString() : StrengthLineText(log10Guesses));
}

BOOL AcceptPasswordStrength(CWnd& dialog, int entryId) {
  bool empty = false;
  const double log10Guesses = EstimateEntry(dialog, entryId, empty);
  // The limit itself passes: at 12, an estimate of 11.9 is asked about and 12.0 is not.
  if (empty || log10Guesses >= kLog10WeakLoginPassword) return TRUE;
  CString question;
  question.Format(kWeakPasswordQuestionFormat, CrackTimeText(log10Guesses));
  if (AfxMessageBox(question, MB_YESNO | MB_DEFBUTTON2) == IDYES) return TRUE;
  FocusPasswordEntry(dialog, entryId);
  return FALSE;
}

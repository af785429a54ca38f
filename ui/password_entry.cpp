/*
 * Turns what is typed in a password field into the password to use, in two steps: the entry is
 * read and trimmed, then an empty one is replaced by the built-in password. Blanks alone therefore
 * count as empty.
 */
#include "ui/password_entry.h"

#include "framework/message_box.h"
#include "ui/secret_text.h"
#include "ui/ui_texts.h"
#include "zarvik_settings.h"

CString ReadPasswordEntry(CWnd& dialog, int id) {
  CString text;
  // A missing control reads as an empty entry.
  if (CWnd* edit = dialog.GetDlgItem(id)) edit->GetWindowText(text);
  text.Trim();
  return text;
}

CString PasswordForEntry(const CString& entry) { return entry.IsEmpty() ? CString(ZARVIK_DEFAULT_PASSWORD) : entry; }

void FocusPasswordEntry(CWnd& dialog, int id) {
  // The dialog manager's own way: it also keeps the default button right.
  if (CWnd* edit = dialog.GetDlgItem(id))
    dialog.SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit->m_hWnd), TRUE);
}

BOOL ReadAgreeingEntries(CWnd& dialog, int firstId, int secondId, const EntryPairMessages& messages,
                         CString& password) {
  CString entry = ReadPasswordEntry(dialog, firstId);
  CString repeat = ReadPasswordEntry(dialog, secondId);
  const CSecretTexts secrets{&entry, &repeat};
  if (entry != repeat) {
    AfxMessageBox(messages.differ, MB_OK);
    return FALSE;
  }
  // Checking one entry is enough, as the two are equal by now.
  if (entry.GetLength() > kMaxPasswordLength) {
    AfxMessageBox(messages.tooLong, MB_OK);
    return FALSE;
  }
  // Without a password anyone with the program opens the vault: never by accident.
  if (entry.IsEmpty() && AfxMessageBox(kEmptyPasswordQuestion, MB_YESNO | MB_DEFBUTTON2) != IDYES) {
    FocusPasswordEntry(dialog, firstId);
    return FALSE;
  }
  // Assigned only after every check has passed; on FALSE the caller's string is as it was.
  password = PasswordForEntry(entry);
  return TRUE;
}

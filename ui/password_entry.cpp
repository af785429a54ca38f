#include "ui/password_entry.h"

#include "framework/message_box.h"
#include "ui/secret_text.h"
#include "zarvik_settings.h"

CString ReadPasswordEntry(CWnd& dialog, int id) {
  CString text;
  if (CWnd* edit = dialog.GetDlgItem(id)) edit->GetWindowText(text);
  text.Trim();
  return text;
}

CString PasswordForEntry(const CString& entry) { return entry.IsEmpty() ? CString(ZARVIK_DEFAULT_PASSWORD) : entry; }

BOOL ReadAgreeingEntries(CWnd& dialog, int firstId, int secondId, const EntryPairMessages& messages,
                         CString& password) {
  CString entry = ReadPasswordEntry(dialog, firstId);
  CString repeat = ReadPasswordEntry(dialog, secondId);
  const CSecretTexts secrets{&entry, &repeat};
  if (entry != repeat) {
    AfxMessageBox(messages.differ, MB_OK);
    return FALSE;
  }
  if (entry.GetLength() > kMaxPasswordLength) {
    AfxMessageBox(messages.tooLong, MB_OK);
    return FALSE;
  }
  password = PasswordForEntry(entry);
  return TRUE;
}

#include "ui/password_entry.h"

#include "zarvik_settings.h"

CString ReadPasswordEntry(CWnd& dialog, int id) {
  CString text;
  if (CWnd* edit = dialog.GetDlgItem(id)) edit->GetWindowText(text);
  text.Trim();
  return text;
}

CString PasswordForEntry(const CString& entry) {
  return entry.IsEmpty() ? CString(ZARVIK_DEFAULT_PASSWORD) : entry;
}

#include "ui/secret_text.h"

#include <string>

void WipeEditText(HWND edit) {
  if (!edit) return;
  const int length = ::GetWindowTextLengthW(edit);
  // A text that fits the control's buffer is written over the old one.
  if (length > 0) ::SetWindowTextW(edit, std::wstring(static_cast<std::size_t>(length), L'\x2022').c_str());
  ::SetWindowTextW(edit, L"");
  ::SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
}

void WipeDialogFields(CWnd& dialog, std::initializer_list<int> ids) {
  for (int id : ids) {
    if (CWnd* field = dialog.GetDlgItem(id)) WipeEditText(field->m_hWnd);
  }
}

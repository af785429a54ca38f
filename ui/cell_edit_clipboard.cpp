// A cell editor's clipboard commands. Ctrl+C, Ctrl+X and the edit control's
// own context menu end in WM_COPY or WM_CUT to the editor, and the editor
// makes Ctrl+Insert and Shift+Delete do the same (the edit control may copy
// for those keys without the messages): a user name or password copied from
// it goes to the clipboard through the guard, and the window's copy line
// tells of it; a record name is copied as any text is. A secret the
// clipboard did not take is not cut, and the user is told that nothing was
// copied.
#include "store/password_store.h"
#include "ui/cell_edit.h"
#include "ui/clipboard_guard.h"
#include "ui/copy_notice.h"
#include "ui/secret_text.h"
#include "ui/ui_texts.h"

namespace {

bool HoldsSecret(int column) { return column == kFieldUserName || column == kFieldPassword; }

bool KeyHeld(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

}  // namespace

BOOL CCellEdit::CopySelectionAsSecret() {
  DWORD start = 0;
  DWORD end = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  CString text;
  const CSecretTexts secrets{&text};
  GetWindowText(text);
  const DWORD length = static_cast<DWORD>(text.GetLength());
  if (end > length) end = length;
  // Like the edit control's own copy: no selection, no copy.
  if (start >= end) return FALSE;
  if (CopySecretToClipboard(m_hWnd, text.GetString() + start, static_cast<int>(end - start))) {
    // The window's copy line tells of it, as after a copy from the list.
    ::SendMessageW(::GetParent(m_hWnd), WM_SECRET_COPIED, static_cast<WPARAM>(m_nColumn), m_nRow);
    return TRUE;
  }
  ShowNotice(kNotCopiedMessage);
  return FALSE;
}

LRESULT CCellEdit::OnCopy(WPARAM, LPARAM) {
  if (!HoldsSecret(m_nColumn)) return Default();
  CopySelectionAsSecret();
  return 0;
}

LRESULT CCellEdit::OnClipboardKeys(WPARAM key, LPARAM) {
  const bool ctrl = KeyHeld(VK_CONTROL);
  const bool shift = KeyHeld(VK_SHIFT);
  if (key == VK_INSERT && ctrl && !shift) return SendMessage(WM_COPY);
  if (key == VK_DELETE && shift && !ctrl) return SendMessage(WM_CUT);
  return Default();
}

LRESULT CCellEdit::OnCut(WPARAM, LPARAM) {
  if (!HoldsSecret(m_nColumn)) return Default();
  if (CopySelectionAsSecret()) SendMessage(WM_CLEAR);
  return 0;
}

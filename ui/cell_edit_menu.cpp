// The password cell editor's context menu: the edit control's own commands,
// worded as the platform words them, and 生成随机密码, which opens the
// generator and puts the password taken there into the editor as if it had
// been typed. The other
// columns keep the edit control's menu.
#include "framework/menu.h"
#include "res/resource.h"
#include "store/password_store.h"
#include "ui/cell_edit.h"
#include "ui/generator_dlg.h"
#include "ui/ui_texts.h"

#include <windowsx.h>

namespace {

// The editing commands are numbered as the messages they send: WM_UNDO,
// WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, and EM_SETSEL for 全选.

UINT Enabled(bool enabled) { return enabled ? MF_ENABLED : MF_GRAYED; }

}  // namespace

LRESULT CCellEdit::OnContextMenu(WPARAM, LPARAM point) {
  if (m_nColumn != kFieldPassword) return Default();
  CPoint at(GET_X_LPARAM(point), GET_Y_LPARAM(point));
  if (at.x == -1 && at.y == -1) {
    // From the keyboard: below the editor's top left corner.
    CRect client;
    GetClientRect(client);
    at = CPoint(client.left + 2, client.top + client.Height() / 2);
    ClientToScreen(&at);
  }
  DWORD start = 0;
  DWORD end = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const int length = ::GetWindowTextLengthW(m_hWnd);
  const bool selection = start < end;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return Default();
  menu.AppendMenu(MF_STRING | Enabled(SendMessage(EM_CANUNDO) != 0), WM_UNDO, kUndoMenuText);
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | Enabled(selection), WM_CUT, kCutMenuText);
  menu.AppendMenu(MF_STRING | Enabled(selection), WM_COPY, kCopyMenuText);
  menu.AppendMenu(MF_STRING | Enabled(::IsClipboardFormatAvailable(CF_UNICODETEXT) != 0), WM_PASTE, kPasteMenuText);
  menu.AppendMenu(MF_STRING | Enabled(selection), WM_CLEAR, kClearMenuText);
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | Enabled(length > 0 && !(start == 0 && end == static_cast<DWORD>(length))), EM_SETSEL,
                  kSelectAllMenuText);
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, ID_GENERATE_PASSWORD, kGeneratePasswordMenuText);
  const UINT command = static_cast<UINT>(
      menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, this));
  switch (command) {
    case WM_UNDO:
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR: SendMessage(command); break;
    case EM_SETSEL: SendMessage(EM_SETSEL, 0, -1); break;
    case ID_GENERATE_PASSWORD: PutGeneratedPassword(); break;
    default: break;
  }
  return 0;
}

void CCellEdit::PutGeneratedPassword() {
  CGeneratorDlg dialog;
  // The editor may have gone while the dialog was open (the vault locked).
  if (RunDialog(dialog) != IDOK || !IsWindowVisible()) return;
  // Over the whole text, with undo, as a paste over it would be; the undo
  // text goes with the rest when the editor is hidden.
  SetFocus();
  SendMessage(EM_SETSEL, 0, -1);
  SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(dialog.Password()));
}

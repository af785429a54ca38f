/*
 * Finds the selected row's record, reads the asked field afresh from the store and puts it on the
 * clipboard; a step that fails returns before the notice is shown.
 */
#include "ui/record_copy.h"

#include "framework/message_box.h"
#include "store/password_store.h"
#include "store/vault_globals.h"
#include "ui/clipboard_guard.h"
#include "ui/copy_notice.h"
#include "ui/record_list.h"
#include "ui/record_rows.h"
#include "ui/secret_text.h"
#include "ui/ui_texts.h"
#include "ui/vault_window.h"

void CopySelectedRecordField(CVaultWindow& window, CCopyNotice& notice, int field) {
  if (field != kFieldUserName && field != kFieldPassword) return;
  CRecordList& rows = window.Records();
  CListCtrl& list = rows.Control();
  const int row = list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0 || rows.IsNewRecordRow(row)) return;
  const ROWDATA* data = rows.RowData(row);
  if (!data) return;
  CDialog& dialog = window.Dialog();
  CString value;
  // Declared after value, whose address it holds, so that on every return it is destroyed first.
  const CSecretTexts secrets{&value};
  if (!g_pStore || !g_pStore->ReadField(data->nRowId, field, value)) {
    AfxMessageBox(kUnreadableCopyMessage);
    // Posted, not sent: the reload replaces the rows and their ROWDATA, so it waits until this
    // call is done.
    dialog.PostMessage(WM_RELOAD_LIST);
    return;
  }
  if (!CopySecretToClipboard(dialog.m_hWnd, value.GetString(), value.GetLength())) {
    AfxMessageBox(kNotCopiedMessage, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  notice.Show(list.GetItemText(row, 0), field);
}

/*
 * Lists the vault's backups in a dialog and puts the one the user picks in place of the vault. The
 * rows are read once when the dialog opens, and list row i stands for m_rows[i], so a selected
 * index is enough to find the backup and its count. A Yes only notes the row; RestoreFromBackup
 * then takes the backup from the dialog, has the store restored and tells the outcome. If the
 * vault cannot be opened again afterwards, the main window is ended too.
 */
#include "ui/restore_backup_dlg.h"

#include "framework/menu.h"
#include "framework/message_box.h"
#include "framework/wait_cursor.h"
#include "res/resource.h"
#include "store/backup_records.h"
#include "store/backup_restore.h"
#include "store/password_store.h"
#include "store/text_convert.h"
#include "store/vault_globals.h"
#include "ui/backup_time.h"
#include "ui/dpi_scale.h"
#include "ui/record_list.h"
#include "ui/record_rows.h"
#include "ui/ui_texts.h"
#include "ui/vault_window.h"
#include "zarvik_settings.h"

#include <commctrl.h>

namespace {

constexpr UINT kNotice = MB_OK | MB_ICONEXCLAMATION;

// Counting and restoring both take the marker from here, so they work with the same text.
std::string Marker() { return WideToUtf8(CString(ZARVIK_MARKER)); }

// The text of a row's record count.
CString RecordsText(int records) {
  // Only a negative count means unreadable; a backup with 0 records is shown as "0条记录".
  if (records < 0) return kBackupUnreadableRow;
  CString text;
  text.Format(kBackupRecordCountFormat, records);
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CRestoreBackupDlg, CDialog)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_BACKUP_LIST, &CRestoreBackupDlg::OnItemChangedList)
END_MESSAGE_MAP()

CRestoreBackupDlg::CRestoreBackupDlg(CWnd* parent) : CDialog(IDD_RESTORE_BACKUP, parent) {}

void CRestoreBackupDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_BACKUP_LIST, m_list);
}

BOOL CRestoreBackupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  // The time column as wide as a time, the count column the rest.
  const int timeWidth =
      ListView_GetStringWidth(m_list.m_hWnd, BackupTimeText("20261231-235959").GetString()) + ScaleToSystemDpi(20);
  m_list.InsertColumn(0, kBackupTimeColumn, LVCFMT_LEFT, timeWidth, 0);
  m_list.InsertColumn(1, kBackupRecordsColumn, LVCFMT_LEFT, timeWidth, 1);
  {
    // Each backup is opened and counted: a moment for many large ones.
    CWaitCursor wait;
    for (VaultBackup& backup : ListBackups(WideToUtf8(g_strDbPath))) {
      // The path is used before the backup is moved into its row, as the move may leave it empty.
      const int records = CountBackupRecords(backup.path, Marker());
      m_rows.push_back(Row{std::move(backup), records});
    }
  }
  // The list must keep the order of m_rows, because ChosenRow uses its index for both.
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const int row = m_list.InsertItem(static_cast<int>(i), BackupTimeText(m_rows[i].backup.stamp));
    m_list.SetItemText(row, 1, RecordsText(m_rows[i].records));
  }
  // For the last column this value means the width that remains in the list, so the width given at
  // insertion is only provisional.
  ListView_SetColumnWidth(m_list.m_hWnd, 1, LVSCW_AUTOSIZE_USEHEADER);
  GetDlgItem(IDOK)->EnableWindow(FALSE);
  ::SetFocus(m_list.m_hWnd);
  // FALSE keeps the focus set here; TRUE would let the dialog manager move it to its default
  // control.
  return FALSE;
}

int CRestoreBackupDlg::ChosenRow() const {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return -1;
  // A row with -1 records counts as no choice, while an empty backup may be chosen.
  return m_rows[static_cast<std::size_t>(row)].records >= 0 ? row : -1;
}

void CRestoreBackupDlg::OnItemChangedList(NMHDR*, LRESULT* pResult) {
  // The notice comes for a row that loses the selection as well as for one that gains it, so the
  // state is worked out from the list each time.
  GetDlgItem(IDOK)->EnableWindow(ChosenRow() >= 0);
  *pResult = 0;
}

void CRestoreBackupDlg::OnOK() {
  // Enter must not get round a greyed button.
  const int row = ChosenRow();
  if (row < 0 || !::IsWindowEnabled(GetDlgItem(IDOK)->m_hWnd)) return;
  const Row& chosen = m_rows[static_cast<std::size_t>(row)];
  CString question;
  question.Format(kRestoreQuestionFormat, BackupTimeText(chosen.backup.stamp).GetString(), chosen.records);
  // On No the dialog stays open and another row can be chosen.
  if (AfxMessageBox(question, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES) return;
  // Until this line m_chosen is -1, which Chosen() would use as an index; it may be called only
  // after IDOK.
  m_chosen = row;
  EndDialog(IDOK);
}

void RestoreFromBackup(CVaultWindow& window) {
  window.EndCellEditAsEscape();
  if (!g_pStore) return;
  if (g_pStore->IsWritingStopped()) {
    AfxMessageBox(kRestoreWritingStoppedMessage, kNotice);
    return;
  }
  CRestoreBackupDlg dialog(&window.Dialog());
  if (dialog.DoModal() != IDOK) return;
  // The question's loop may have run a read that stopped the writing.
  if (g_pStore->IsWritingStopped()) {
    AfxMessageBox(kRestoreWritingStoppedMessage, kNotice);
    return;
  }
  const VaultBackup chosen = dialog.Chosen();
  int restored = 0;
  RestoreOutcome outcome;
  {
    // The block ends the wait cursor before a message opens.
    CWaitCursor wait;
    outcome = RestoreStoreVault(WideToUtf8(g_strDbPath), chosen.path, Marker(), &restored);
  }
  CString text;
  // Only kRestored fills the list again. The two NotReopened outcomes end the main dialog, but
  // only after their message, which announces the closing, has been answered.
  switch (outcome) {
    case RestoreOutcome::kRestored:
      // The records stand in the list behind the message that tells of them.
      window.Records().FillList();
      if (!g_strKeyword.IsEmpty()) window.Records().OrderByKeyword();
      text.Format(kRestoredMessage, BackupTimeText(chosen.stamp).GetString(), restored);
      AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
      return;
    case RestoreOutcome::kBackupUnreadable: AfxMessageBox(kRestoreBackupUnreadableMessage, kNotice); return;
    case RestoreOutcome::kCurrentNotKept: AfxMessageBox(kRestoreCurrentNotKeptMessage, kNotice); return;
    case RestoreOutcome::kFailed: AfxMessageBox(kRestoreFailedMessage, kNotice); return;
    case RestoreOutcome::kFailedNotReopened:
      AfxMessageBox(kRestoreFailedNotReopenedMessage, kNotice);
      window.Dialog().EndDialog(IDCANCEL);
      return;
    case RestoreOutcome::kRestoredNotReopened:
      AfxMessageBox(kRestoredNotReopenedMessage, kNotice);
      window.Dialog().EndDialog(IDCANCEL);
      return;
  }
}

void GreyRestoreWithoutBackups(CMenu* menu, UINT id) {
  if (menu == nullptr) return;
  // The backups are listed but not counted here, so the entry is enabled even if none of them
  // opens; the dialog then keeps its button greyed.
  const bool none = ListBackups(WideToUtf8(g_strDbPath)).empty();
  ::EnableMenuItem(menu->m_hMenu, id, MF_BYCOMMAND | (none ? MF_GRAYED : MF_ENABLED));
}

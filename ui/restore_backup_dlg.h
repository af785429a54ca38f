// 从备份恢复: the backups of the vault, newest first, each with its time and
// the number of records it holds read under the store's key (one that does
// not open under it says so in its row). 恢复 is enabled while a row that
// opens is chosen; it asks once (No the default) and ends the dialog with
// IDOK on Yes. RestoreFromBackup runs the dialog from the main window and
// puts the chosen backup in place of the vault (store/backup_restore.h).
#pragma once

#include "framework/dialog.h"
#include "framework/list_ctrl.h"
#include "store/vault_backups.h"

#include <vector>

class CMenu;
class CVaultWindow;

class CRestoreBackupDlg : public CDialog {
 public:
  explicit CRestoreBackupDlg(CWnd* parent);

  // After IDOK: the backup the user chose to restore.
  const VaultBackup& Chosen() const { return m_rows[static_cast<std::size_t>(m_chosen)].backup; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // 恢复: the question, then IDOK on Yes.
  void OnOK() override;
  afx_msg void OnItemChangedList(NMHDR* pNMHDR, LRESULT* pResult);

  DECLARE_MESSAGE_MAP()

 private:
  struct Row {
    VaultBackup backup;
    int records;  // -1: it does not open under the store's key
  };
  // The chosen row, when it opens; else -1.
  int ChosenRow() const;

  CListCtrl m_list;
  std::vector<Row> m_rows;
  int m_chosen = -1;
};

// The main window's 从备份恢复: ends an open cell editor as Esc does, runs
// the dialog and, when a backup was chosen, puts it in place of the vault
// and reads the list again, telling how it went. While the store no longer
// writes it refuses, saying so. A store it cannot read afterwards ends the
// window.
void RestoreFromBackup(CVaultWindow& window);

// Greys the menu's entry `id` when the vault has no backup to restore, and
// enables it when it has.
void GreyRestoreWithoutBackups(CMenu* menu, UINT id);

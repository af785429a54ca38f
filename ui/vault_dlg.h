// The main window: every record as a row of a three-column report list
// (name, user name, password; the last two masked), edited in place through
// one cell editor per column. It keeps at most one new-record row, last;
// deletes records after a confirmation; brings the records whose name holds
// a keyword to the top; and opens the change-password dialog and the about box.
//
// The window coordinates its parts: the list's rows (record_list.h), where
// a press on the list went down (list_press.h), its keys (vault_keys.h), its
// size (vault_layout.h) and its lock (vault_lock.h). They reach the window
// through CVaultWindow (vault_window.h).
#pragma once

#include "framework/dialog.h"
#include "framework/list_ctrl.h"
#include "ui/cell_edit.h"
#include "ui/copy_notice.h"
#include "ui/list_press.h"
#include "ui/record_list.h"
#include "ui/record_rows.h"
#include "ui/vault_keys.h"
#include "ui/vault_layout.h"
#include "ui/vault_lock.h"
#include "ui/vault_window.h"

class CVaultDlg : public CDialog, public CVaultWindow {
 public:
  explicit CVaultDlg(CWnd* parent = nullptr);
  ~CVaultDlg() override;

  CListCtrl m_list;

  // Keeps the window's place and size under this key of HKEY_CURRENT_USER
  // (null: none is kept); set before DoModal.
  void KeepPlacementIn(const wchar_t* key) { m_layout.KeepPlacementIn(key); }

  // --- what the window's parts may ask of it (CVaultWindow) ---
  CDialog& Dialog() override { return *this; }
  CRecordList& Records() override { return m_records; }
  CVaultLock& Lock() override { return m_lock; }
  void EndCellEditAsEscape() override;
  void ForgetListPress() override { m_press.Forget(); }
  void BeginNameEdit(int row) override;
  void ShowPopupMenu(UINT menuId, CPoint point) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // The greyed rows' retry, the list's press, then the keys.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg void OnClickList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnRClickList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnChangeKeyword();
  afx_msg void OnAddRecord();
  afx_msg void OnChangeLoginPassword();
  afx_msg void OnAbout();
  afx_msg void OnDeleteRecord();
  afx_msg void OnNewRecord();
  // The further menu entries (vault_menus.h).
  afx_msg void OnImportRecords();
  afx_msg void OnExportRecords();
  afx_msg void OnLockNow();
  afx_msg void OnCopyUserName();
  afx_msg void OnCopyPassword();
  // WM_SECRET_COPIED (column, row) from a cell editor.
  afx_msg LRESULT OnSecretCopied(WPARAM column, LPARAM row);
  afx_msg void OnUndoDelete();
  afx_msg void OnRestoreBackup();
  afx_msg void OnPasswordReport();
  afx_msg LRESULT OnReloadList(WPARAM, LPARAM);
  afx_msg LRESULT OnRefuseStaleEdit(WPARAM, LPARAM);
  afx_msg LRESULT OnNewRecordStored(WPARAM, LPARAM rowId);
  afx_msg void OnCustomDrawList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDeleteAllRows(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  // The keyboard (vault_keys.h).
  afx_msg void OnKeyDownList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSetFocusList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg LRESULT OnContextMenu(WPARAM window, LPARAM point);
  // The size (vault_layout.h): WM_SIZE (type, client width and height) lays
  // the parts out; WM_GETMINMAXINFO (0, MINMAXINFO*) keeps the design's size
  // the smallest.
  afx_msg LRESULT OnSizeWindow(WPARAM type, LPARAM size);
  afx_msg LRESULT OnGetMinMaxInfo(WPARAM, LPARAM info);
  // The lock (vault_lock.h): WM_WTSSESSION_CHANGE (event, session),
  // WM_POWERBROADCAST (event, 0) and WM_LOCK_VAULT.
  afx_msg LRESULT OnSessionChange(WPARAM event, LPARAM session);
  afx_msg LRESULT OnPowerBroadcast(WPARAM event, LPARAM);
  afx_msg LRESULT OnLockVault(WPARAM, LPARAM);

  DECLARE_MESSAGE_MAP()

 private:
  HICON m_hIcon;
  CRecordList m_records{m_list, *this};
  CListPress m_press{m_records};
  CVaultKeys m_keys{*this};
  CVaultLayout m_layout;
  CCellEdit m_editName;
  CCellEdit m_editUserName;
  CCellEdit m_editPassword;
  CVaultLock m_lock{*this};
  // The line under the list while a copied user name or password is on the
  // clipboard (copy_notice.h).
  CCopyNotice m_copyNotice;
  // Lays the parts out again for the client size as it is.
  void LayOutAgain();
};

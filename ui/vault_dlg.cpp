#include "ui/vault_dlg.h"

#include "base/secure_wipe.h"
#include "framework/dc.h"
#include "framework/image_list.h"
#include "framework/menu.h"
#include "framework/message_box.h"
#include "framework/win_app.h"
#include "res/resource.h"
#include "store/password_store.h"
#include "store/vault_globals.h"
#include "ui/about_dlg.h"
#include "ui/backup_notices.h"
#include "ui/change_password_dlg.h"
#include "ui/clipboard_guard.h"
#include "ui/deleted_records.h"
#include "ui/dpi_scale.h"
#include "ui/password_report.h"
#include "ui/record_copy.h"
#include "ui/record_texts.h"
#include "ui/record_transfer.h"
#include "ui/restore_backup_dlg.h"
#include "ui/ui_texts.h"
#include "ui/undo_delete.h"
#include "ui/vault_menus.h"

CString g_strKeyword;

namespace {

// At 96 DPI; scaled to the system DPI when used.
constexpr int kColumnWidth = 120;
constexpr int kRowHeight = 32;
constexpr DWORD kEditorStyle = WS_CHILD | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;

}  // namespace

BEGIN_MESSAGE_MAP(CVaultDlg, CDialog)
  ON_WM_SYSCOMMAND()
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_NOTIFY(NM_CLICK, IDC_RECORD_LIST, &CVaultDlg::OnClickList)
  ON_NOTIFY(NM_RCLICK, IDC_RECORD_LIST, &CVaultDlg::OnRClickList)
  ON_EN_CHANGE(IDC_SEARCH, &CVaultDlg::OnChangeKeyword)
  // The editors have no id of their own: the password's grows with its text.
  ZARVIK_MAP_ENTRY(WM_COMMAND, EN_CHANGE, 0xFFFF,
                   if (reinterpret_cast<HWND>(lParam) == self->m_editPassword.m_hWnd) self->m_editPassword.FollowCell();
                   return 0;)
  ON_BN_CLICKED(IDC_ADD_RECORD, &CVaultDlg::OnAddRecord)
  ON_BN_CLICKED(IDC_CHANGE_LOGIN_PASSWORD, &CVaultDlg::OnChangeLoginPassword)
  ON_BN_CLICKED(IDC_ABOUT, &CVaultDlg::OnAbout)
  ON_COMMAND(ID_DELETE_RECORD, &CVaultDlg::OnDeleteRecord)
  ON_COMMAND(ID_NEW_RECORD, &CVaultDlg::OnNewRecord)
  ON_COMMAND(ID_IMPORT_RECORDS, &CVaultDlg::OnImportRecords)
  ON_COMMAND(ID_EXPORT_RECORDS, &CVaultDlg::OnExportRecords)
  ON_COMMAND(ID_LOCK_VAULT, &CVaultDlg::OnLockNow)
  ON_COMMAND(ID_COPY_USER_NAME, &CVaultDlg::OnCopyUserName)
  ON_COMMAND(ID_COPY_PASSWORD, &CVaultDlg::OnCopyPassword)
  ON_MESSAGE(WM_SECRET_COPIED, &CVaultDlg::OnSecretCopied)
  ON_COMMAND(ID_UNDO_DELETE, &CVaultDlg::OnUndoDelete)
  ON_COMMAND(ID_RESTORE_BACKUP, &CVaultDlg::OnRestoreBackup)
  ON_COMMAND(ID_PASSWORD_REPORT, &CVaultDlg::OnPasswordReport)
  ON_MESSAGE(WM_RELOAD_LIST, &CVaultDlg::OnReloadList)
  ON_MESSAGE(WM_REFUSE_STALE_EDIT, &CVaultDlg::OnRefuseStaleEdit)
  ON_MESSAGE(WM_NEW_RECORD_STORED, &CVaultDlg::OnNewRecordStored)
  ON_NOTIFY(NM_CUSTOMDRAW, IDC_RECORD_LIST, &CVaultDlg::OnCustomDrawList)
  ON_NOTIFY(LVN_KEYDOWN, IDC_RECORD_LIST, &CVaultDlg::OnKeyDownList)
  ON_NOTIFY(NM_SETFOCUS, IDC_RECORD_LIST, &CVaultDlg::OnSetFocusList)
  ON_NOTIFY(LVN_DELETEALLITEMS, IDC_RECORD_LIST, &CVaultDlg::OnDeleteAllRows)
  ON_MESSAGE(WM_CONTEXTMENU, &CVaultDlg::OnContextMenu)
  ON_MESSAGE(WM_SIZE, &CVaultDlg::OnSizeWindow)
  ON_MESSAGE(WM_GETMINMAXINFO, &CVaultDlg::OnGetMinMaxInfo)
  ON_MESSAGE(WM_WTSSESSION_CHANGE, &CVaultDlg::OnSessionChange)
  ON_MESSAGE(WM_POWERBROADCAST, &CVaultDlg::OnPowerBroadcast)
  ON_MESSAGE(WM_LOCK_VAULT, &CVaultDlg::OnLockVault)
END_MESSAGE_MAP()

CVaultDlg::CVaultDlg(CWnd* parent)
    : CDialog(IDD_VAULT, parent), m_hIcon(AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr) {}

CVaultDlg::~CVaultDlg() = default;

void CVaultDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_RECORD_LIST, m_list);
}

BOOL CVaultDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  if (CMenu* systemMenu = AfxGetSystemMenu(this)) {
    CString about;
    about.LoadString(IDS_ABOUTBOX);
    CRecordTransfer::AddSystemMenuEntries(systemMenu);
    if (!about.IsEmpty()) {
      systemMenu->AppendMenu(MF_SEPARATOR);
      systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
    }
    AddSystemMenuEntries(systemMenu);
  }
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

  const int columnWidth = ScaleToSystemDpi(kColumnWidth);
  m_list.InsertColumn(0, kColumnHeadings[0], LVCFMT_LEFT, columnWidth, 0);
  m_list.InsertColumn(1, kColumnHeadings[1], LVCFMT_LEFT, columnWidth, 1);
  m_list.InsertColumn(2, kColumnHeadings[2], LVCFMT_LEFT, columnWidth, 2);

  m_editName.CreateForList(this, &m_list, kEditorStyle, static_cast<UINT>(-1));
  m_editUserName.CreateForList(this, &m_list, kEditorStyle, static_cast<UINT>(-1));
  m_editPassword.CreateForList(this, &m_list, kEditorStyle, static_cast<UINT>(-1));
  m_editName.SetColumn(0);
  m_editUserName.SetColumn(1);
  m_editPassword.SetColumn(2);
  m_copyNotice.Create(this, IDC_COPY_NOTICE, [this] { LayOutAgain(); });

  // Images one pixel wide and 32 high (at 96 DPI) make every row that high.
  // The list destroys its image lists with itself, so it is handed over.
  CImageList rowHeight;
  rowHeight.Create(1, ScaleToSystemDpi(kRowHeight), ILC_COLOR16, 1, 1);
  m_list.SetImageList(&rowHeight, LVSIL_SMALL);
  rowHeight.Detach();

  const ReadOutcome firstRead = m_records.Read();
  m_records.AnswerRead(firstRead);
  BackUpAfterLogin(firstRead);
  GreyRestoreWithoutBackups(AfxGetSystemMenu(this), IDM_RESTORE_BACKUP);
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  m_layout.Attach(m_hWnd);
  m_lock.Start();
  return TRUE;
}

void CVaultDlg::OnDestroy() {
  m_layout.Detach(m_hWnd);
  m_lock.Stop();
  // The program ends with this window: a password copied from it goes too.
  ClearSecretFromClipboard();
  // So do the records deleted in it.
  WipeDeletedRecords();
  m_records.ClearList();
  CDialog::OnDestroy();
}

BOOL CVaultDlg::PreTranslateMessage(MSG* pMsg) {
  if (m_records.RetryStaleRows(pMsg)) return TRUE;
  m_press.Note(pMsg);
  if (m_keys.TakeKey(pMsg)) return TRUE;
  const bool listHadFocus = m_keys.ListHasFocus();
  const BOOL handled = CDialog::PreTranslateMessage(pMsg);
  m_keys.AfterDialogKey(pMsg, listHadFocus);
  return handled;
}

void CVaultDlg::OnTimer(UINT_PTR id) {
  if (!m_lock.OnTimer(id) && !m_records.OnTimer(id)) CDialog::OnTimer(id);
}

// --- what the parts ask of the window ---

void CVaultDlg::EndCellEditAsEscape() {
  for (CCellEdit* editor : {&m_editName, &m_editUserName, &m_editPassword}) {
    if (!editor->m_hWnd || !editor->IsWindowVisible()) continue;
    MSG escape{editor->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    editor->HandleMessage(&escape);
  }
}

void CVaultDlg::BeginNameEdit(int row) {
  if (row >= 0) BeginCellEdit(&m_list, row, 0);
}

void CVaultDlg::ShowPopupMenu(UINT menuId, CPoint point) {
  m_list.ClientToScreen(&point);
  CMenu menu;
  if (!menu.LoadMenu(menuId)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  if (menuId == IDR_MENU_DELETE) AddRecordMenuEntries(popup, HasDeletedRecords());
  if (menuId == IDR_MENU_NEW_RECORD) AddListMenuEntries(popup, HasDeletedRecords());
  GreyRestoreWithoutBackups(popup, ID_RESTORE_BACKUP);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, point.x, point.y, this);
}

// --- the rows ---

LRESULT CVaultDlg::OnReloadList(WPARAM, LPARAM) {
  m_records.FillList();
  return 0;
}

LRESULT CVaultDlg::OnRefuseStaleEdit(WPARAM, LPARAM) { return m_records.RefuseStaleRows(); }

void CVaultDlg::OnCustomDrawList(NMHDR* pNMHDR, LRESULT* pResult) { m_records.OnCustomDraw(pNMHDR, pResult); }

// Each row's data is freed by the rows' ClearList: the list need not tell of
// every row it deletes, which costs a long list's clearing half its time.
void CVaultDlg::OnDeleteAllRows(NMHDR*, LRESULT* pResult) { *pResult = TRUE; }

// --- the list's mouse ---

void CVaultDlg::OnClickList(NMHDR* pNMHDR, LRESULT* pResult) {
  NMITEMACTIVATE click = *reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
  *pResult = 0;
  int row = -1;
  int column = -1;
  switch (m_press.TakeClickTarget(WM_LBUTTONDOWN, click, row, column)) {
    case CListPress::Target::kCell: BeginCellEdit(&m_list, row, column); return;
    case CListPress::Target::kGone: return;
    case CListPress::Target::kEmptySpace: break;
  }
  // Empty space: the new-record row, added when it is missing, opens for
  // typing; on the cell of it under the point (the strip below the last
  // record), or else on its name.
  if (m_records.FindNewRecordRow() < 0) m_records.AppendNewRecordRow();
  const int newRow = m_list.GetItemCount() - 1;
  if (!HitTestCell(&m_list, &click, row, column) || row != newRow) column = 0;
  m_records.ScrollIntoView(newRow);
  BeginCellEdit(&m_list, newRow, column);
}

void CVaultDlg::OnRClickList(NMHDR* pNMHDR, LRESULT* pResult) {
  NMITEMACTIVATE click = *reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
  const CPoint pointer = click.ptAction;
  *pResult = 0;
  int row = -1;
  int column = -1;
  switch (m_press.TakeClickTarget(WM_RBUTTONDOWN, click, row, column)) {
    case CListPress::Target::kCell:
      if (m_records.IsNewRecordRow(row)) return;
      // The delete command acts on the selected row: the one right-clicked,
      // also where the list itself selected none (a row cut off above).
      m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      ShowPopupMenu(IDR_MENU_DELETE, pointer);
      return;
    case CListPress::Target::kGone: return;
    case CListPress::Target::kEmptySpace:
      if (m_records.FindNewRecordRow() < 0) ShowPopupMenu(IDR_MENU_NEW_RECORD, pointer);
      return;
  }
}

// A press on the new-record row whose focus change stored it as a record:
// the click that follows acts on that record.
LRESULT CVaultDlg::OnNewRecordStored(WPARAM, LPARAM rowId) {
  m_press.OnNewRecordStored(static_cast<int>(rowId));
  return 0;
}

// --- commands ---

void CVaultDlg::OnDeleteRecord() {
  if (m_records.RefuseStaleRows()) return;
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0 || m_records.IsNewRecordRow(row)) return;
  // The record, not its row: a reload while the question waits may put
  // another record in the row, or none. A record gone meanwhile stays gone.
  const int rowId = m_records.RowData(row)->nRowId;
  const CString name = QuoteRecordText(m_list.GetItemText(row, 0));
  CString question;
  question.Format(kDeleteQuestion, name.GetString());
  if (AfxMessageBox(question, MB_YESNO) != IDYES) return;
  if (!DeleteRecordKeepingCopy(rowId)) {
    CString message;
    message.Format(kDeleteFailedMessage, name.GetString());
    AfxMessageBox(message);
  }
  PostMessage(WM_RELOAD_LIST);
}

// Both commands leave the editor open on the new row's name, for the keyboard.
void CVaultDlg::OnNewRecord() {
  const bool hadRows = m_list.GetItemCount() > 0;
  m_records.AppendNewRecordRow();
  if (hadRows) m_records.ScrollIntoView(m_list.GetItemCount() - 1);
  BeginNameEdit(m_list.GetItemCount() - 1);
}

void CVaultDlg::OnAddRecord() {
  int row = m_records.FindNewRecordRow();
  if (row < 0) {
    m_records.AppendNewRecordRow();
    row = m_list.GetItemCount() - 1;
  }
  m_records.ScrollIntoView(row);
  BeginNameEdit(row);
}

void CVaultDlg::OnChangeLoginPassword() {
  CChangePasswordDlg dialog;
  dialog.DoModal();
}

void CVaultDlg::OnAbout() {
  CAboutDlg dialog;
  dialog.DoModal();
}

void CVaultDlg::OnChangeKeyword() {
  m_records.ScrollIntoView(0);
  GetDlgItem(IDC_SEARCH)->GetWindowText(g_strKeyword);
  g_strKeyword.Trim();
  g_strKeyword.MakeLower();
  m_records.OrderByKeyword();
}

// --- the keys ---

void CVaultDlg::OnKeyDownList(NMHDR* pNMHDR, LRESULT* pResult) { m_keys.OnKeyDown(pNMHDR, pResult); }

void CVaultDlg::OnSetFocusList(NMHDR* pNMHDR, LRESULT* pResult) { m_keys.OnSetFocus(pNMHDR, pResult); }

LRESULT CVaultDlg::OnContextMenu(WPARAM window, LPARAM point) {
  return m_keys.OnContextMenu(window, point) ? 0 : Default();
}

// --- the frame: its size, its lock, its menu and icon ---

// The parts follow the size, and an open cell editor stays over its cell.
LRESULT CVaultDlg::OnSizeWindow(WPARAM type, LPARAM size) {
  if (type == SIZE_MINIMIZED) {
    m_lock.OnMinimized();
    return 0;
  }
  m_layout.Apply(m_hWnd, LOWORD(size), HIWORD(size));
  for (CCellEdit* editor : {&m_editName, &m_editUserName, &m_editPassword}) editor->FollowCell();
  return 0;
}

void CVaultDlg::LayOutAgain() {
  if (::IsIconic(m_hWnd)) return;
  CRect client;
  GetClientRect(client);
  OnSizeWindow(SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
}

LRESULT CVaultDlg::OnGetMinMaxInfo(WPARAM, LPARAM info) {
  m_layout.LimitTrackSize(reinterpret_cast<MINMAXINFO*>(info));
  return 0;
}

LRESULT CVaultDlg::OnSessionChange(WPARAM event, LPARAM) {
  m_lock.OnSessionChange(event);
  return 0;
}

LRESULT CVaultDlg::OnPowerBroadcast(WPARAM event, LPARAM) {
  m_lock.OnPowerEvent(event);
  return TRUE;
}

void CVaultDlg::OnImportRecords() { CRecordTransfer::Import(*this); }

void CVaultDlg::OnExportRecords() { CRecordTransfer::Export(*this); }

void CVaultDlg::OnLockNow() { m_lock.Request(LockReason::kByHand); }

void CVaultDlg::OnCopyUserName() { CopySelectedRecordField(*this, m_copyNotice, kFieldUserName); }

void CVaultDlg::OnCopyPassword() { CopySelectedRecordField(*this, m_copyNotice, kFieldPassword); }

LRESULT CVaultDlg::OnSecretCopied(WPARAM column, LPARAM row) {
  const int index = static_cast<int>(row);
  if (index >= 0 && index < m_list.GetItemCount()) {
    m_copyNotice.Show(m_list.GetItemText(index, 0), static_cast<int>(column));
  }
  return 0;
}

void CVaultDlg::OnUndoDelete() { UndoDelete(*this); }

void CVaultDlg::OnRestoreBackup() { RestoreFromBackup(*this); }

void CVaultDlg::OnPasswordReport() { RunPasswordReport(*this); }

LRESULT CVaultDlg::OnLockVault(WPARAM, LPARAM) {
  m_lock.OnLockMessage();
  return 0;
}

void CVaultDlg::OnSysCommand(UINT id, LPARAM lParam) {
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg dialog;
    dialog.DoModal();
  } else if ((id & 0xFFF0) == IDM_LOCK_VAULT) {
    OnLockNow();
  } else if ((id & 0xFFF0) == IDM_RESTORE_BACKUP) {
    OnRestoreBackup();
  } else if ((id & 0xFFF0) == IDM_PASSWORD_REPORT) {
    OnPasswordReport();
  } else if (!CRecordTransfer::RunSystemCommand(*this, id & 0xFFF0)) {
    CDialog::OnSysCommand(id, lParam);
  }
}

void CVaultDlg::OnPaint() {
  if (!::IsIconic(m_hWnd)) {
    CDialog::OnPaint();
    return;
  }
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  CRect client;
  GetClientRect(client);
  const int x = (client.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
  dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CVaultDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

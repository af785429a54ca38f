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
#include "ui/change_password_dlg.h"
#include "ui/clipboard_guard.h"
#include "ui/dpi_scale.h"
#include "ui/read_failure.h"
#include "ui/record_name_reader.h"
#include "ui/record_texts.h"
#include "ui/record_transfer.h"

#include <windowsx.h>

#include <climits>
#include <cwchar>
#include <unordered_map>
#include <vector>

CString g_strKeyword;

namespace {

// At 96 DPI; scaled to the system DPI when used.
constexpr int kColumnWidth = 120;
constexpr int kRowHeight = 32;
// How long typing must pause before greyed rows are read again.
UINT g_staleRetryPauseMs = 400;
constexpr DWORD kEditorStyle = WS_CHILD | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
// The row id noted for a row without item data.
constexpr int kNoRowData = INT_MIN;
// RowsOrigin() of a list without rows.
constexpr int kNoOrigin = INT_MIN;
// Room for the names of nearly all rows, read in one message with the row's
// data; a longer name is read again whole.
constexpr int kNameProbeLength = 256;

// What one keyword ordering compares: whether each row's name, as it stood
// when the ordering began (by the row's nIndex), holds the keyword. Each
// name is read once per ordering, not once per comparison.
struct KeywordOrdering {
  bool keyword;
  std::vector<bool> matches;
};

// Whether a row's name holds the keyword, as the search field compares
// them: in lower case. Lowers name.
bool HoldsKeyword(CString& name) {
  name.MakeLower();
  return name.Find(g_strKeyword) >= 0;
}

int CALLBACK CompareRows(LPARAM first, LPARAM second, LPARAM sortData) {
  const ROWDATA* a = reinterpret_cast<const ROWDATA*>(first);
  const ROWDATA* b = reinterpret_cast<const ROWDATA*>(second);
  const KeywordOrdering* ordering = reinterpret_cast<const KeywordOrdering*>(sortData);
  if (a->nRowId == kNewRecordRowId) return 1;
  if (b->nRowId == kNewRecordRowId) return -1;
  if (ordering->keyword) {
    const bool aMatches = ordering->matches[a->nIndex];
    const bool bMatches = ordering->matches[b->nIndex];
    if (aMatches != bMatches) return aMatches ? -1 : 1;
  }
  // Within a group, store order: nothing of an earlier ordering stays.
  return a->nRowId - b->nRowId;
}

}  // namespace

UINT SetStaleRetryPause(UINT milliseconds) {
  const UINT previous = g_staleRetryPauseMs;
  g_staleRetryPauseMs = milliseconds;
  return previous;
}

BEGIN_MESSAGE_MAP(CVaultDlg, CDialog)
  ON_WM_SYSCOMMAND()
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_NOTIFY(NM_CLICK, IDC_RECORD_LIST, &CVaultDlg::OnClickList)
  ON_NOTIFY(NM_RCLICK, IDC_RECORD_LIST, &CVaultDlg::OnRClickList)
  ON_EN_CHANGE(IDC_SEARCH, &CVaultDlg::OnChangeKeyword)
  ON_BN_CLICKED(IDC_ADD_RECORD, &CVaultDlg::OnAddRecord)
  ON_BN_CLICKED(IDC_CHANGE_LOGIN_PASSWORD, &CVaultDlg::OnChangeLoginPassword)
  ON_BN_CLICKED(IDC_ABOUT, &CVaultDlg::OnAbout)
  ON_COMMAND(ID_DELETE_RECORD, &CVaultDlg::OnDeleteRecord)
  ON_COMMAND(ID_NEW_RECORD, &CVaultDlg::OnNewRecord)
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
  }
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

  const int columnWidth = ScaleToSystemDpi(kColumnWidth);
  m_list.InsertColumn(0, L"名称", LVCFMT_LEFT, columnWidth, 0);
  m_list.InsertColumn(1, L"用户名", LVCFMT_LEFT, columnWidth, 1);
  m_list.InsertColumn(2, L"密码", LVCFMT_LEFT, columnWidth, 2);

  m_editName.CreateForList(this, &m_list, kEditorStyle, static_cast<UINT>(-1));
  m_editUserName.CreateForList(this, &m_list, kEditorStyle, static_cast<UINT>(-1));
  m_editPassword.CreateForList(this, &m_list, kEditorStyle, static_cast<UINT>(-1));
  m_editName.SetColumn(0);
  m_editUserName.SetColumn(1);
  m_editPassword.SetColumn(2);

  // Images one pixel wide and 32 high (at 96 DPI) make every row that high.
  // The list destroys its image lists with itself, so it is handed over.
  CImageList rowHeight;
  rowHeight.Create(1, ScaleToSystemDpi(kRowHeight), ILC_COLOR16, 1, 1);
  m_list.SetImageList(&rowHeight, LVSIL_SMALL);
  rowHeight.Detach();

  FillList();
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
  ClearList();
  CDialog::OnDestroy();
}

// --- rows ---

void CVaultDlg::ClearList() {
  if (!m_list.m_hWnd) return;
  for (int row = 0; row < m_list.GetItemCount(); ++row) delete RowData(row);
  m_list.DeleteAllItems();
}

// Each row's data is freed by ClearList: the list need not tell of every
// row it deletes, which costs a long list's clearing half its time.
void CVaultDlg::OnDeleteAllRows(NMHDR*, LRESULT* pResult) { *pResult = TRUE; }

int CVaultDlg::InsertRow(int row, const wchar_t* name, const wchar_t* userName, const wchar_t* password, int rowId) {
  // The row's data goes in with its name: set apart, each row would cost the
  // list a second round of change notices, a third of a long list's fill.
  ROWDATA* data = new ROWDATA{row, rowId};
  row = m_list.InsertItem(LVIF_TEXT | LVIF_PARAM, row, name, 0, 0, 0, reinterpret_cast<LPARAM>(data));
  if (row < 0) {
    delete data;
    return -1;
  }
  data->nIndex = row;
  m_list.SetItemText(row, 1, userName);
  m_list.SetItemText(row, 2, password);
  return row;
}

void CVaultDlg::EndCellEditAsEscape() {
  for (CCellEdit* editor : {&m_editName, &m_editUserName, &m_editPassword}) {
    if (!editor->m_hWnd || !editor->IsWindowVisible()) continue;
    MSG escape{editor->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    editor->HandleMessage(&escape);
  }
}

void CVaultDlg::FillList() { AnswerRead(ReadRows()); }

void CVaultDlg::AnswerRead(ReadOutcome outcome) {
  if (outcome == kReadComplete) return;
  // The list must not pass for the whole vault; a rescued vault is read again.
  switch (AnswerReadFailure(outcome)) {
    case kShowAsRead: break;
    case kReadAgain: FillList(); break;
    case kEndWindow: EndDialog(IDCANCEL); break;
  }
}

ReadOutcome CVaultDlg::ReadRows() { return FillRows(nullptr); }

ReadOutcome CVaultDlg::ReadRowsInKeywordOrder() {
  KeywordOrdering ordering{!g_strKeyword.IsEmpty(), {}};
  const ReadOutcome outcome = FillRows(ordering.keyword ? &ordering.matches : nullptr);
  if (outcome != kReadUnavailable && ordering.keyword) {
    m_list.SortItems(CompareRows, reinterpret_cast<DWORD_PTR>(&ordering));
  }
  return outcome;
}

ReadOutcome CVaultDlg::FillRows(std::vector<bool>* keywordMatches) {
  // An empty list (at start-up, after a lock) has no rows to keep should the
  // read fail: it fills while the file is read. Other rows stay until the
  // read has ended, and stay if it failed.
  const bool alongside = m_list.GetItemCount() == 0;
  CRecordNameReader reader(g_pStore, alongside);
  if (!alongside && reader.Finish() == kReadUnavailable) return KeepStaleRows();
  // A list that redraws after every insert takes seconds for thousands of
  // rows; it is drawn once, when they all stand. It keeps the names, and
  // masks for the user names and passwords, which the read never handed on.
  m_list.SendMessage(WM_SETREDRAW, FALSE);
  ClearList();
  int row = 0;
  for (std::vector<ListedRecord> batch; reader.Next(batch);) {
    for (ListedRecord& record : batch) {
      if (InsertRow(row, record.name, kListMask, kListMask, record.rowId) < 0) continue;
      ++row;
      // Each row's data holds its index as inserted: the keyword's order
      // needs nothing more of the list.
      if (keywordMatches) keywordMatches->push_back(HoldsKeyword(record.name));
    }
  }
  const ReadOutcome outcome = reader.Finish();
  // No record may look deleted because another program holds the file.
  if (outcome == kReadUnavailable) ClearList();
  m_list.SendMessage(WM_SETREDRAW, TRUE);
  if (outcome == kReadUnavailable) return KeepStaleRows();
  m_bRowsStale = false;
  ::InvalidateRect(m_list.m_hWnd, nullptr, TRUE);
  return outcome;
}

ReadOutcome CVaultDlg::KeepStaleRows() {
  m_bRowsStale = true;
  ::InvalidateRect(m_list.m_hWnd, nullptr, TRUE);
  return kReadUnavailable;
}

BOOL CVaultDlg::RefuseStaleRows() {
  if (!m_bRowsStale) return FALSE;
  AfxMessageBox(kStaleRowsMessage, MB_OK | MB_ICONEXCLAMATION);
  return TRUE;
}

BOOL CVaultDlg::RetryStaleRows(const MSG* msg) {
  if (!m_bRowsStale) return FALSE;
  const bool click = msg->message == WM_LBUTTONDOWN || msg->message == WM_RBUTTONDOWN ||
                     msg->message == WM_LBUTTONDBLCLK || msg->message == WM_RBUTTONDBLCLK;
  const HWND search = ::GetDlgItem(m_hWnd, IDC_SEARCH);
  const HWND add = ::GetDlgItem(m_hWnd, IDC_ADD_RECORD);
  if (click && (msg->hwnd == m_list.m_hWnd || msg->hwnd == add)) {
    if (ReadStaleRowsAgain() == kReadUnavailable) RefuseStaleRows();
    return TRUE;
  }
  // Keys that only move the focus away or end the window try nothing. A key
  // that begins an edit meets the editor's own refusal until the read works.
  const WPARAM key = msg->wParam;
  if (msg->message == WM_KEYDOWN && (msg->hwnd == m_list.m_hWnd || msg->hwnd == search) && key != VK_TAB &&
      key != VK_ESCAPE && key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU) {
    SetTimer(kStaleRetryTimer, g_staleRetryPauseMs);
  }
  return FALSE;
}

void CVaultDlg::OnTimer(UINT_PTR id) {
  if (m_lock.OnTimer(id)) return;
  if (id != kStaleRetryTimer) {
    CDialog::OnTimer(id);
    return;
  }
  KillTimer(kStaleRetryTimer);
  if (m_bRowsStale) ReadStaleRowsAgain();
}

ReadOutcome CVaultDlg::ReadStaleRowsAgain() {
  // The greyed rows stood in the keyword's order; the rows read stand so too.
  const ReadOutcome outcome = ReadRowsInKeywordOrder();
  if (outcome == kReadUnavailable) return outcome;
  AnswerRead(outcome);
  return outcome;
}

LRESULT CVaultDlg::OnRefuseStaleEdit(WPARAM, LPARAM) { return RefuseStaleRows(); }

// Rows that are not current are drawn in the grey of disabled text.
void CVaultDlg::OnCustomDrawList(NMHDR* pNMHDR, LRESULT* pResult) {
  NMLVCUSTOMDRAW* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  *pResult = CDRF_DODEFAULT;
  if (!m_bRowsStale) return;
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
    *pResult = CDRF_NOTIFYITEMDRAW;
  } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
    draw->clrText = ::GetSysColor(COLOR_GRAYTEXT);
  }
}

void CVaultDlg::AppendNewRecordRow() {
  InsertRow(m_list.GetItemCount(), kPlaceholders[0], kPlaceholders[1], kPlaceholders[2], kNewRecordRowId);
}

bool CVaultDlg::IsNewRecordRow(int row) const {
  const ROWDATA* data = RowData(row);
  return data && data->nRowId == kNewRecordRowId;
}

int CVaultDlg::FindNewRecordRow() const {
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    if (IsNewRecordRow(row)) return row;
  }
  return -1;
}

LRESULT CVaultDlg::OnReloadList(WPARAM, LPARAM) {
  FillList();
  return 0;
}

// --- the list's mouse ---

void CVaultDlg::NoteListPress(const MSG* msg) {
  if (msg->hwnd != m_list.m_hWnd) return;
  UINT button = 0;
  if (msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONDBLCLK) button = WM_LBUTTONDOWN;
  if (msg->message == WM_RBUTTONDOWN || msg->message == WM_RBUTTONDBLCLK) button = WM_RBUTTONDOWN;
  if (!button) return;
  NMITEMACTIVATE press{};
  press.ptAction = CPoint(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam));
  m_press = ListPress{button, press.ptAction, RowsOrigin(), false, -1, -1, kNewRecordRowId};
  int row = -1;
  int column = -1;
  if (!HitTestCell(&m_list, &press, row, column)) return;
  m_press.onCell = true;
  m_press.row = row;
  m_press.column = column;
  const ROWDATA* data = row >= 0 ? RowData(row) : nullptr;
  m_press.rowId = data ? data->nRowId : kNoRowData;
}

CVaultDlg::ClickTarget CVaultDlg::TakeClickTarget(UINT button, NMITEMACTIVATE& click, int& row, int& column) {
  // A click reported without a press noted (none came through this
  // window's loop) is taken at its own point.
  if (m_press.button != button) {
    if (!HitTestCell(&m_list, &click, row, column)) return ClickTarget::kEmptySpace;
    return row >= 0 ? ClickTarget::kCell : ClickTarget::kGone;
  }
  const ListPress press = m_press;
  m_press.button = 0;
  // Where the point pressed lies now: the list may have scrolled under it.
  const CPoint origin = RowsOrigin();
  click.ptAction = press.point;
  if (m_list.GetItemCount() > 0 && press.origin.x != kNoOrigin) {
    click.ptAction.x += origin.x - press.origin.x;
    click.ptAction.y += origin.y - press.origin.y;
  }
  if (!press.onCell) return ClickTarget::kEmptySpace;
  // A reload between the press and the click (after a deletion that the
  // press's focus change committed) moves the rows: the record counts.
  row = press.row >= 0 ? FindRecordRow(press.rowId, press.row) : -1;
  column = press.column;
  return row >= 0 ? ClickTarget::kCell : ClickTarget::kGone;
}

CPoint CVaultDlg::RowsOrigin() const {
  CRect first;
  if (m_list.GetItemCount() == 0 || !m_list.GetItemRect(0, first, LVIR_BOUNDS)) return CPoint(kNoOrigin, kNoOrigin);
  return CPoint(first.left, first.top);
}

// A press on the new-record row whose focus change stored it as a record:
// the click that follows acts on that record.
LRESULT CVaultDlg::OnNewRecordStored(WPARAM, LPARAM rowId) {
  if (m_press.button != 0 && m_press.onCell && m_press.rowId == kNewRecordRowId) {
    m_press.rowId = static_cast<int>(rowId);
  }
  return 0;
}

int CVaultDlg::FindRecordRow(int rowId, int hint) const {
  const auto holds = [&](int row) {
    const ROWDATA* data = RowData(row);
    return (data ? data->nRowId : kNoRowData) == rowId;
  };
  const int count = m_list.GetItemCount();
  if (hint >= 0 && hint < count && holds(hint)) return hint;
  for (int row = 0; row < count; ++row) {
    if (holds(row)) return row;
  }
  return -1;
}

std::vector<int> CVaultDlg::FindRecordRows(const std::vector<int>& rowIds) const {
  std::unordered_map<int, int> rowOf;
  for (int rowId : rowIds) rowOf.emplace(rowId, -1);
  const int count = m_list.GetItemCount();
  for (int row = 0, found = 0; row < count && found < static_cast<int>(rowOf.size()); ++row) {
    const ROWDATA* data = RowData(row);
    const auto wanted = data ? rowOf.find(data->nRowId) : rowOf.end();
    if (wanted == rowOf.end() || wanted->second >= 0) continue;
    wanted->second = row;
    ++found;
  }
  std::vector<int> rows;
  rows.reserve(rowIds.size());
  for (int rowId : rowIds) rows.push_back(rowOf[rowId]);
  return rows;
}

void CVaultDlg::OnClickList(NMHDR* pNMHDR, LRESULT* pResult) {
  NMITEMACTIVATE click = *reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
  *pResult = 0;
  int row = -1;
  int column = -1;
  switch (TakeClickTarget(WM_LBUTTONDOWN, click, row, column)) {
    case ClickTarget::kCell: BeginCellEdit(&m_list, row, column); return;
    case ClickTarget::kGone: return;
    case ClickTarget::kEmptySpace: break;
  }
  // Empty space: the new-record row, added when it is missing, opens for
  // typing; on the cell of it under the point (the strip below the last
  // record), or else on its name.
  if (FindNewRecordRow() < 0) AppendNewRecordRow();
  const int newRow = m_list.GetItemCount() - 1;
  if (!HitTestCell(&m_list, &click, row, column) || row != newRow) column = 0;
  ScrollIntoView(newRow);
  BeginCellEdit(&m_list, newRow, column);
}

void CVaultDlg::OnRClickList(NMHDR* pNMHDR, LRESULT* pResult) {
  NMITEMACTIVATE click = *reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
  const CPoint pointer = click.ptAction;
  *pResult = 0;
  int row = -1;
  int column = -1;
  switch (TakeClickTarget(WM_RBUTTONDOWN, click, row, column)) {
    case ClickTarget::kCell:
      if (IsNewRecordRow(row)) return;
      // The delete command acts on the selected row: the one right-clicked,
      // also where the list itself selected none (a row cut off above).
      m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      ShowPopupMenu(IDR_MENU_DELETE, pointer);
      return;
    case ClickTarget::kGone: return;
    case ClickTarget::kEmptySpace:
      if (FindNewRecordRow() < 0) ShowPopupMenu(IDR_MENU_NEW_RECORD, pointer);
      return;
  }
}

void CVaultDlg::ShowPopupMenu(UINT menuId, CPoint point) {
  m_list.ClientToScreen(&point);
  CMenu menu;
  if (!menu.LoadMenu(menuId)) return;
  if (CMenu* popup = menu.GetSubMenu(0)) popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, point.x, point.y, this);
}

// --- commands ---

void CVaultDlg::OnDeleteRecord() {
  if (RefuseStaleRows()) return;
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0 || IsNewRecordRow(row)) return;
  // The record, not its row: a reload while the question waits may put
  // another record in the row, or none. A record gone meanwhile stays gone.
  const int rowId = RowData(row)->nRowId;
  const CString name = QuoteRecordText(m_list.GetItemText(row, 0));
  CString question;
  question.Format(kDeleteQuestion, name.GetString());
  if (AfxMessageBox(question, MB_YESNO) != IDYES) return;
  if (!g_pStore->DeleteRecord(rowId)) {
    CString message;
    message.Format(kDeleteFailedMessage, name.GetString());
    AfxMessageBox(message);
  }
  PostMessage(WM_RELOAD_LIST);
}

// Both commands leave the editor open on the new row's name, for the keyboard.
void CVaultDlg::OnNewRecord() {
  const bool hadRows = m_list.GetItemCount() > 0;
  AppendNewRecordRow();
  if (hadRows) ScrollIntoView(m_list.GetItemCount() - 1);
  BeginNameEdit(m_list.GetItemCount() - 1);
}

void CVaultDlg::OnAddRecord() {
  int row = FindNewRecordRow();
  if (row < 0) {
    AppendNewRecordRow();
    row = m_list.GetItemCount() - 1;
  }
  ScrollIntoView(row);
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

// --- the keyword ---

void CVaultDlg::OnChangeKeyword() {
  ScrollIntoView(0);
  GetDlgItem(IDC_SEARCH)->GetWindowText(g_strKeyword);
  g_strKeyword.Trim();
  g_strKeyword.MakeLower();
  OrderByKeyword();
}

void CVaultDlg::OrderByKeyword() {
  const int count = m_list.GetItemCount();
  KeywordOrdering ordering{!g_strKeyword.IsEmpty(), std::vector<bool>(static_cast<size_t>(count))};
  // One message a row for its data and its name: a long list is ordered at
  // every key typed in the search field.
  wchar_t buffer[kNameProbeLength];
  for (int row = 0; row < count; ++row) {
    LVITEMW item{};
    item.mask = LVIF_PARAM | (ordering.keyword ? LVIF_TEXT : 0);
    item.iItem = row;
    item.pszText = buffer;
    item.cchTextMax = kNameProbeLength;
    buffer[0] = L'\0';
    if (!m_list.GetItem(&item)) continue;
    reinterpret_cast<ROWDATA*>(item.lParam)->nIndex = row;
    if (!ordering.keyword) continue;
    // A name that fills the buffer may go on beyond it.
    CString name =
        std::wcslen(item.pszText) + 1 < kNameProbeLength ? CString(item.pszText) : m_list.GetItemText(row, 0);
    ordering.matches[row] = HoldsKeyword(name);
  }
  SecureWipe(buffer, sizeof(buffer));
  m_list.SortItems(CompareRows, reinterpret_cast<DWORD_PTR>(&ordering));
}

// --- the frame ---

void CVaultDlg::OnSysCommand(UINT id, LPARAM lParam) {
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg dialog;
    dialog.DoModal();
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

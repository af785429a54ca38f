#include "ui/record_list.h"

#include "base/secure_wipe.h"
#include "framework/message_box.h"
#include "res/resource.h"
#include "store/vault_globals.h"
#include "ui/read_failure.h"
#include "ui/record_name_reader.h"
#include "ui/record_texts.h"
#include "ui/ui_texts.h"

#include <climits>
#include <cwchar>
#include <unordered_map>

namespace {

// How long typing must pause before greyed rows are read again.
UINT g_staleRetryPauseMs = 400;
// The row id noted for a row without item data.
constexpr int kNoRowData = INT_MIN;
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

// --- reading the store ---

void CRecordList::FillList() { AnswerRead(Read()); }

void CRecordList::AnswerRead(ReadOutcome outcome) {
  if (outcome == kReadComplete) return;
  // The list must not pass for the whole vault; a rescued vault is read again.
  switch (AnswerReadFailure(outcome)) {
    case kShowAsRead: break;
    case kReadAgain: FillList(); break;
    case kEndWindow: m_window.EndDialog(IDCANCEL); break;
  }
}

ReadOutcome CRecordList::Read() { return FillRows(nullptr); }

ReadOutcome CRecordList::ReadInKeywordOrder() {
  KeywordOrdering ordering{!g_strKeyword.IsEmpty(), {}};
  const ReadOutcome outcome = FillRows(ordering.keyword ? &ordering.matches : nullptr);
  if (outcome != kReadUnavailable && ordering.keyword) {
    m_list.SortItems(CompareRows, reinterpret_cast<DWORD_PTR>(&ordering));
  }
  return outcome;
}

ReadOutcome CRecordList::FillRows(std::vector<bool>* keywordMatches) {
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

// --- the rows ---

void CRecordList::ClearList() {
  if (!m_list.m_hWnd) return;
  for (int row = 0; row < m_list.GetItemCount(); ++row) delete RowData(row);
  m_list.DeleteAllItems();
}

void CRecordList::Empty() {
  m_window.KillTimer(kStaleRetryTimer);
  ClearList();
  m_bRowsStale = false;
}

int CRecordList::InsertRow(int row, const wchar_t* name, const wchar_t* userName, const wchar_t* password, int rowId) {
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

void CRecordList::AppendNewRecordRow() {
  InsertRow(m_list.GetItemCount(), kPlaceholders[0], kPlaceholders[1], kPlaceholders[2], kNewRecordRowId);
}

bool CRecordList::IsNewRecordRow(int row) const {
  const ROWDATA* data = RowData(row);
  return data && data->nRowId == kNewRecordRowId;
}

int CRecordList::FindNewRecordRow() const {
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    if (IsNewRecordRow(row)) return row;
  }
  return -1;
}

int CRecordList::FindRecordRow(int rowId, int hint) const {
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

std::vector<int> CRecordList::FindRecordRows(const std::vector<int>& rowIds) const {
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

void CRecordList::OrderByKeyword() {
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

// --- rows that are not current ---

ReadOutcome CRecordList::KeepStaleRows() {
  m_bRowsStale = true;
  ::InvalidateRect(m_list.m_hWnd, nullptr, TRUE);
  return kReadUnavailable;
}

BOOL CRecordList::RefuseStaleRows() {
  if (!m_bRowsStale) return FALSE;
  AfxMessageBox(kStaleRowsMessage, MB_OK | MB_ICONEXCLAMATION);
  return TRUE;
}

BOOL CRecordList::RetryStaleRows(const MSG* msg) {
  if (!m_bRowsStale) return FALSE;
  const bool click = msg->message == WM_LBUTTONDOWN || msg->message == WM_RBUTTONDOWN ||
                     msg->message == WM_LBUTTONDBLCLK || msg->message == WM_RBUTTONDBLCLK;
  const HWND search = ::GetDlgItem(m_window.m_hWnd, IDC_SEARCH);
  const HWND add = ::GetDlgItem(m_window.m_hWnd, IDC_ADD_RECORD);
  if (click && (msg->hwnd == m_list.m_hWnd || msg->hwnd == add)) {
    if (ReadStaleRowsAgain() == kReadUnavailable) RefuseStaleRows();
    return TRUE;
  }
  // Keys that only move the focus away or end the window try nothing. A key
  // that begins an edit meets the editor's own refusal until the read works.
  const WPARAM key = msg->wParam;
  if (msg->message == WM_KEYDOWN && (msg->hwnd == m_list.m_hWnd || msg->hwnd == search) && key != VK_TAB &&
      key != VK_ESCAPE && key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU) {
    m_window.SetTimer(kStaleRetryTimer, g_staleRetryPauseMs);
  }
  return FALSE;
}

BOOL CRecordList::OnTimer(UINT_PTR id) {
  if (id != kStaleRetryTimer) return FALSE;
  m_window.KillTimer(kStaleRetryTimer);
  if (m_bRowsStale) ReadStaleRowsAgain();
  return TRUE;
}

ReadOutcome CRecordList::ReadStaleRowsAgain() {
  // The greyed rows stood in the keyword's order; the rows read stand so too.
  const ReadOutcome outcome = ReadInKeywordOrder();
  if (outcome == kReadUnavailable) return outcome;
  AnswerRead(outcome);
  return outcome;
}

// Rows that are not current are drawn in the grey of disabled text.
void CRecordList::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) const {
  NMLVCUSTOMDRAW* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  *pResult = CDRF_DODEFAULT;
  if (!m_bRowsStale) return;
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
    *pResult = CDRF_NOTIFYITEMDRAW;
  } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
    draw->clrText = ::GetSysColor(COLOR_GRAYTEXT);
  }
}

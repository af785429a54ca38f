// The record rules of the main window's cell editors: what an ended edit
// does to the store and to the list, and which cells show a stored value
// while they are edited. The list's rows carry ROWDATA; the new-record row
// (row id -1) exists only on screen until its first commit stores a record.
#include "ui/record_commit.h"
#include "framework/message_box.h"
#include "store/password_store.h"
#include "store/vault_globals.h"
#include "ui/cell_edit.h"
#include "ui/deleted_records.h"
#include "ui/record_rows.h"
#include "ui/record_texts.h"
#include "ui/secret_text.h"
#include "ui/ui_texts.h"

#include <climits>
#include <ctime>
#include <string>

namespace {

time_t SystemTime() { return std::time(nullptr); }

RecordClock g_clock = SystemTime;

// The edit began on a row without item data.
constexpr int kNoRecord = INT_MIN;

ROWDATA* RowDataOf(CListCtrl* list, int row) { return reinterpret_cast<ROWDATA*>(list->GetItemData(row)); }

// A user name or password cell of a stored record: the editor shows the
// stored value, never the mask.
bool ShowsStoredValue(int rowId, int column) {
  return rowId != kNewRecordRowId && (column == kFieldUserName || column == kFieldPassword);
}

// FALSE when the store could not read it (a missing record reads as empty).
bool ReadStoredValue(int rowId, int column, CString& value) {
  value.Empty();
  return g_pStore && g_pStore->ReadField(rowId, column, value);
}

void RequestReload(CListCtrl* list) { ::PostMessageW(::GetParent(list->m_hWnd), WM_RELOAD_LIST, 0, 0); }

// The rows are not current (a reload met a busy file): the window has said
// why no edit acts on them.
bool EditRefused(CListCtrl* list) { return ::SendMessageW(::GetParent(list->m_hWnd), WM_REFUSE_STALE_EDIT, 0, 0) != 0; }

// An empty text in place of a value that could not be read would be taken
// for the stored one, and a change confirmed against it.
void ReportUnreadable(CListCtrl* list) {
  AfxMessageBox(kUnreadableValueMessage);
  RequestReload(list);
}

// The store did not take the change: say so, and let the list show the truth.
void ReportUnsaved(CListCtrl* list) {
  AfxMessageBox(kSaveFailedMessage);
  RequestReload(list);
}

}  // namespace

RecordClock SetRecordClock(RecordClock clock) {
  const RecordClock previous = g_clock;
  g_clock = clock ? clock : SystemTime;
  return previous;
}

CString AutomaticRecordName() {
  return CString(kAutomaticNamePrefix) + std::to_wstring(static_cast<long long>(g_clock())).c_str();
}

void CCellEdit::BeginEdit(int row, int column) {
  if (!CanEditCell(row, column)) return;
  if (EditRefused(m_pList)) {
    HideEditor();  // an edit moved here by a key ends uncommitted
    return;
  }
  const ROWDATA* data = RowDataOf(m_pList, row);
  CString text = m_pList->GetItemText(row, column);
  const CSecretTexts secrets{&text};
  if (data && ShowsStoredValue(data->nRowId, column) && !ReadStoredValue(data->nRowId, column, text)) {
    HideEditor();  // an edit moved here by Up or Down ends uncommitted, as the key meant
    ReportUnreadable(m_pList);
    return;
  }
  ShowOverCell(row, column, text);
  m_nEditRowId = data ? data->nRowId : kNoRecord;
}

int CCellEdit::RowOfEditedRecord() const {
  const int count = m_pList->GetItemCount();
  const auto holdsRecord = [&](int row) {
    const ROWDATA* data = row < count ? RowDataOf(m_pList, row) : nullptr;
    return data && data->nRowId == m_nEditRowId;
  };
  if (holdsRecord(m_nRow)) return m_nRow;
  for (int row = 0; row < count; ++row) {
    if (holdsRecord(row)) return row;
  }
  return -1;
}

void CCellEdit::CommitEdit() {
  if (!m_pList || m_nRow < 0) return;
  CListCtrl* list = m_pList;
  // Never another record than the edit's: when a reload removed it, nothing
  // is stored and the editor has no row any more.
  const int row = RowOfEditedRecord();
  if (row < 0) {
    m_nRow = -1;
    HideEditor();
    return;
  }
  m_nRow = row;
  if (EditRefused(list)) {
    m_nRow = -1;  // no key moves on to another stale row
    HideEditor();
    return;
  }
  const int column = m_nColumn;
  CString typed;
  CString text;
  const CSecretTexts secrets{&typed, &text};
  GetWindowText(typed);
  ROWDATA* data = RowDataOf(list, row);
  if (!data || !g_pStore || column < 0 || column > kFieldPassword) {
    HideEditor();
    return;
  }
  const int rowId = data->nRowId;
  const bool newRecord = rowId == kNewRecordRowId;
  const CString cell = list->GetItemText(row, column);

  // What the editor was shown: the cell's text, or the stored value.
  CString old = cell;
  const CSecretTexts oldSecrets{&old};
  if (ShowsStoredValue(rowId, column) && !ReadStoredValue(rowId, column, old)) {
    ReportUnreadable(list);
    HideEditor();
    return;
  }
  // A text the person left as it was shown is no edit, whatever white space
  // or line breaks the stored value holds: nothing is asked or stored.
  if (typed == old) {
    HideEditor();
    return;
  }
  // The editor is multi-line, so a paste can bring line breaks; a name or
  // user name is one line. A password keeps what was typed, trimmed.
  text = ShapeTypedText(column, typed);

  // A cleared name deletes the record, after a question.
  if (column == kFieldName && text.IsEmpty()) {
    if (!newRecord) {
      const CString name = QuoteRecordText(list->GetItemText(row, kFieldName));
      CString question;
      question.Format(kDeleteQuestion, name.GetString());
      if (AfxMessageBox(question, MB_YESNO) == IDYES) {
        if (!DeleteRecordKeepingCopy(rowId)) {
          CString message;
          message.Format(kDeleteFailedMessage, name.GetString());
          AfxMessageBox(message);
        }
        RequestReload(list);
        m_nRow = -1;  // the row goes with the reload: no key moves on from it
      }
    }
    HideEditor();
    return;
  }

  // A name that another row bears is refused.
  if (column == kFieldName) {
    for (int other = 0; other < list->GetItemCount(); ++other) {
      if (other != row && list->GetItemText(other, kFieldName) == text) {
        CString message;
        message.Format(kDuplicateNameMessage, other + 1);
        AfxMessageBox(message);
        HideEditor();
        return;
      }
    }
  }

  // Nothing changed.
  if (text == old) {
    HideEditor();
    return;
  }

  const wchar_t* shown = column == kFieldName ? text.GetString() : kEditMask;
  if (newRecord) {
    // The first text stored from the new-record row creates the record.
    CString name = list->GetItemText(row, kFieldName);
    if (name == kPlaceholders[kFieldName]) {
      name = AutomaticRecordName();
      list->SetItemText(row, kFieldName, name);
    }
    list->SetItemText(row, column, shown);
    const int newRowId =
        g_pStore->InsertRecord(column == kFieldName ? text : name, column == kFieldUserName ? text : CString(),
                               column == kFieldPassword ? text : CString());
    if (newRowId == 0) {
      ReportUnsaved(list);
    } else {
      data->nRowId = newRowId;
      m_nEditRowId = newRowId;
      // A press on the row that took the focus from here acts on the record.
      ::SendMessageW(::GetParent(list->m_hWnd), WM_NEW_RECORD_STORED, 0, newRowId);
    }
    HideEditor();
    return;
  }

  // A field of a stored record changes, after a question unless the cell
  // still shows its placeholder (a record just created from the new-record row).
  bool confirmed = cell == kPlaceholders[column];
  if (!confirmed) {
    CString quotedOld = QuoteRecordText(old);
    CString quotedText = QuoteRecordText(text);
    CString question;
    const CSecretTexts questionSecrets{&question, &quotedOld, &quotedText};
    question.Format(kChangeQuestion, quotedOld.GetString(), quotedText.GetString());
    confirmed = AfxMessageBox(question, MB_YESNO) == IDYES;
  }
  if (confirmed) {
    if (g_pStore->UpdateField(rowId, column, text)) {
      list->SetItemText(row, column, shown);
    } else {
      ReportUnsaved(list);
    }
  }
  HideEditor();
}

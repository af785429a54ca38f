/*
 * Judges the password of every stored record and takes the user from a finding to its record.
 * RunPasswordReport has ReadPasswordReport fill the rows, shows them in CPasswordReportDlg and,
 * when a row was chosen there, finds that record in the main list by its row id. FindingText has
 * already turned each finding into words, so the dialog needs no knowledge of the judging.
 */
#include "ui/password_report.h"

#include "framework/message_box.h"
#include "framework/wait_cursor.h"
#include "store/csv_store.h"
#include "store/password_report.h"
#include "store/password_store.h"
#include "store/secret_buffers.h"
#include "store/text_convert.h"
#include "store/vault_globals.h"
#include "ui/failed_read_notice.h"
#include "ui/record_list.h"
#include "ui/ui_texts.h"
#include "ui/vault_window.h"

#include <new>

namespace {

constexpr UINT kNotice = MB_OK | MB_ICONEXCLAMATION;

CString Wide(const std::string& text) { return Utf8ToWide(text.data(), static_cast<int>(text.size())); }

// Returns nullptr for kNone; FindingText then words the weakness without a reason.
const wchar_t* WeakReasonText(StrengthReason reason) {
  switch (reason) {
    case StrengthReason::kNone: break;
    case StrengthReason::kCommonPassword: return kWeakCommonPassword;
    case StrengthReason::kDictionaryWord: return kWeakDictionaryWord;
    case StrengthReason::kOwnText: return kWeakOwnText;
    case StrengthReason::kKeyboardPattern: return kWeakKeyboardPattern;
    case StrengthReason::kSequence: return kWeakSequence;
    case StrengthReason::kRepeat: return kWeakRepeat;
    case StrengthReason::kDate: return kWeakDate;
    case StrengthReason::kTooShort: return kWeakTooShort;
  }
  return nullptr;
}

CString FindingText(const PasswordFinding& finding) {
  CString text;
  switch (finding.kind) {
    case PasswordFindingKind::kEmpty: text = kReportEmptyPassword; break;
    case PasswordFindingKind::kWeak:
      if (const wchar_t* reason = WeakReasonText(finding.reason)) {
        text.Format(kReportWeakPasswordFormat, reason);
      } else {
        text = kReportWeakPassword;
      }
      break;
    case PasswordFindingKind::kReused: text.Format(kReportReusedFormat, finding.sharedBy); break;
    case PasswordFindingKind::kHoldsOwnText: text = kReportHoldsOwnText; break;
  }
  return text;
}

// Selects the record's row in the main list, scrolled into view, with the
// focus on the list; a record no longer listed is passed over.
void SelectRecord(CVaultWindow& window, int rowId) {
  CRecordList& records = window.Records();
  const int row = records.FindRecordRow(rowId, -1);
  // The dialog hands back a row id, not a list position, so the row is looked up afresh here.
  if (row < 0) return;
  CListCtrl& list = records.Control();
  list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  records.ScrollIntoView(row);
  ::SetFocus(list.m_hWnd);
}

}  // namespace

bool ReadPasswordReport(std::vector<PasswordReportRow>* rows, int* checked) {
  // Cleared before the read, so that a failed one leaves no rows and a count of 0.
  rows->clear();
  *checked = 0;
  // Every password read is wiped when the records go, also on the way out
  // of an exception.
  SecretRecords records;
  if (!ReadStoreRecords(&records)) return false;
  const std::vector<PasswordFinding> findings = JudgePasswords(records.records());
  rows->reserve(findings.size());
  for (const PasswordFinding& finding : findings) {
    // finding.record is an index into records, which must therefore keep its order from the
    // judging to the end of this loop.
    const VaultRecord& record = records[finding.record];
    rows->push_back({static_cast<int>(record.rowId), Wide(record.name), Wide(record.userName), FindingText(finding)});
  }
  *checked = static_cast<int>(records.size());
  return true;
}

void RunPasswordReport(CVaultWindow& window) {
  window.EndCellEditAsEscape();
  if (!g_pStore) return;
  std::vector<PasswordReportRow> rows;
  // The user names shown (and the names) do not outlive the report.
  struct WipedRows {
    // A reference is enough: wiped is declared after rows and so destroyed before it, while the
    // strings still exist. Its destructor runs on each return below, the out-of-memory one
    // included.
    std::vector<PasswordReportRow>& rows;
    ~WipedRows() {
      for (PasswordReportRow& row : rows) {
        row.name.SecureEmpty();
        row.userName.SecureEmpty();
      }
    }
  } wiped{rows};
  int checked = 0;
  bool read = false;
  // The block ends the wait cursor before a message or the dialog appears.
  try {
    CWaitCursor wait;
    read = ReadPasswordReport(&rows, &checked);
  } catch (const std::bad_alloc&) {
    AfxMessageBox(kReportOutOfMemoryMessage, kNotice);
    return;
  }
  if (!read) {
    TellFailedRead(window, kReportUnreadableMessage, kReportWritingStoppedMessage);
    return;
  }
  CPasswordReportDlg dialog(&window.Dialog(), rows, checked);
  if (dialog.DoModal() != IDOK) return;
  SelectRecord(window, dialog.ChosenRowId());
}

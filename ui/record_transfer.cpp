/*
 * Moves records between the open store and CSV files picked in a file dialog. An import reads the
 * file, plans it against the records already stored and asks once with the counts; only a Yes
 * hands the plan to the store, after which the list is filled again. An export has the login
 * password confirmed before it asks for a path and writes. Both commands first end an open cell
 * edit and do nothing without g_pStore. The helpers at the top turn counts and error codes into
 * the texts of the messages.
 */
#include "ui/record_transfer.h"

#include "framework/file_dialog.h"
#include "framework/menu.h"
#include "framework/message_box.h"
#include "framework/wait_cursor.h"
#include "res/resource.h"
#include "store/csv_export.h"
#include "store/csv_import.h"
#include "store/csv_store.h"
#include "store/csv_text.h"
#include "store/password_store.h"
#include "store/text_convert.h"
#include "store/vault_globals.h"
#include "ui/export_password_dlg.h"
#include "ui/failed_read_notice.h"
#include "ui/read_failure.h"
#include "ui/record_commit.h"
#include "ui/record_list.h"
#include "ui/record_texts.h"
#include "ui/ui_texts.h"
#include "ui/unfinished_exports.h"
#include "ui/vault_lock.h"
#include "ui/vault_window.h"

#include <commdlg.h>

#include <initializer_list>
#include <new>
#include <string>
#include <utility>

namespace {

constexpr UINT kNotice = MB_OK | MB_ICONEXCLAMATION;

CString Wide(const std::string& text) { return Utf8ToWide(text.data(), static_cast<int>(text.size())); }

// The line "label：a，b，c。" of the counts that are not zero, each put into its
// format; empty when all are zero.
CString CountLine(const wchar_t* label, std::initializer_list<std::pair<int, const wchar_t*>> counts) {
  CString line;
  for (const auto& [count, format] : counts) {
    if (count == 0) continue;
    CString item;
    // Each format must take exactly one int, since count is the only argument passed.
    item.Format(format, count);
    // The line is empty only until the first non-zero count, so that item brings the label and
    // later ones the separator. Skipped counts of 2, 0 and 3 give "跳过：2条没有用户名和密码，3条有超过1000个字符的内容。"
    line += line.IsEmpty() ? CString(label) : CString(kCountSeparator);
    line += item;
  }
  if (!line.IsEmpty()) line += kCountLineEnd;
  return line;
}

// The lines of a plan's skipped rows and of the texts it does not keep,
// after an empty line; empty when there are none.
CString PlanDetails(const CsvImportPlan& plan) {
  const CString skipped = CountLine(kSkippedLabel, {{plan.skippedEmpty, kSkippedEmptyFormat},
                                                    {plan.skippedDuplicate, kSkippedDuplicateFormat},
                                                    {plan.skippedTooLong, kSkippedTooLongFormat}});
  const CString dropped = CountLine(kDroppedLabel, {{plan.droppedNotes, kDroppedNotesFormat},
                                                    {plan.droppedUrls, kDroppedUrlsFormat},
                                                    {plan.droppedOneTimePasswords, kDroppedOneTimePasswordsFormat}});
  CString unique;
  // This format is a whole sentence with its own full stop, so it does not go through CountLine.
  if (plan.renamed > 0) unique.Format(kImportRenamedFormat, plan.renamed);
  const CString renamed = unique;
  CString details;
  for (const CString* line : {&skipped, &dropped, &renamed}) {
    if (line->IsEmpty()) continue;
    // The first line that has text brings the empty line, whichever of the three it is. With
    // nothing skipped, the dropped line follows "\n\n" and the renamed line "\n".
    details += details.IsEmpty() ? L"\n\n" : L"\n";
    details += *line;
  }
  return details;
}

// Why a header was refused: the columns it lacks, with the names each may bear.
CString MissingColumns(const SecretBytes& bytes) {
  SecretBytes text;
  CsvTable table;
  CsvColumns columns;
  // A CsvProblem carries no column names, so the bytes are decoded and parsed once more to learn
  // what is absent. The caller must keep them until this message is built.
  if (DecodeCsvBytes(bytes.data(), bytes.size(), &text)) ParseCsv(&text, &table);
  FindCsvColumns(table, &columns);
  const bool noUserName = columns.userName < 0;
  const bool noPassword = columns.password < 0;
  // The last branch does not test noPassword: it counts on the header having been refused for
  // lacking at least one of the two columns.
  CString missing = noUserName && noPassword ? kNoUserNameNoPasswordColumns
                    : noUserName             ? kNoUserNameColumn
                                             : kNoPasswordColumn;
  CString names;
  if (noUserName) names += kUserNameColumnNames + Wide(CsvColumnNameList(CsvColumn::kUserName));
  if (noPassword) names += kPasswordColumnNames + Wide(CsvColumnNameList(CsvColumn::kPassword));
  CString reason = missing + kMissingColumnsEnd + names;
  if (IsCsvHeaderless(table)) reason += CString(L"\n\n") + kHeaderlessHint;
  return reason;
}

// The lines that tell how the file was read: its encoding and the first
// record's name.
CString ReadAsLines(const CsvImportPlan& plan) {
  SecretBytes first;
  // Record 0 must exist; ImportFile returns before it gets here when the plan adds nothing.
  plan.add.NameOf(0, &first);
  const CString name = QuoteRecordText(Wide(first.str()));
  CString lines;
  lines.Format(kImportReadAsFormat, Wide(CsvEncodingName(plan.encoding)).GetString(), name.GetString());
  return lines;
}

// The message of a refused file, naming the line where there is one.
CString RefusalMessage(const CsvProblem& problem, const SecretBytes& bytes, const CString& path) {
  CString reason;
  switch (problem.error) {
    // ImportFile asks for a message only when the problem is not ok, so kNone merely shares the
    // text of an unreadable file.
    case CsvError::kNone:
    case CsvError::kUnreadable: reason = kFileUnreadableReason; break;
    case CsvError::kTooLarge: reason = kFileTooLargeReason; break;
    case CsvError::kNotText: reason = kNotTextReason; break;
    case CsvError::kBrokenUtf8: reason.Format(kBrokenUtf8ReasonFormat, problem.line); break;
    case CsvError::kNoHeader: reason = kNoHeaderReason; break;
    case CsvError::kUnclosedQuote: reason.Format(kUnclosedQuoteReasonFormat, problem.line); break;
    case CsvError::kExtraField: reason.Format(kExtraFieldReasonFormat, problem.line); break;
    case CsvError::kTooManyRecords:
      // The arguments follow the format's order: limit, line, limit again. The next case puts the
      // line first. The casts are needed because %d reads an int.
      reason.Format(kTooManyRecordsReasonFormat, static_cast<int>(kMaxCsvRecords), problem.line,
                    static_cast<int>(kMaxCsvRecords));
      break;
    case CsvError::kTooManyFields:
      reason.Format(kTooManyFieldsReasonFormat, problem.line, static_cast<int>(kMaxCsvFields),
                    static_cast<int>(kMaxCsvFields));
      break;
    case CsvError::kUnknownHeader:
      reason.Format(kUnknownHeaderReasonFormat, problem.line);
      reason += MissingColumns(bytes);
      break;
  }
  CString message;
  message.Format(kImportRefusedFormat, AsWindowsPath(path).GetString(), reason.GetString());
  return message;
}

}  // namespace

// Windows uses the low four bits of a system command's id itself, so both ids must differ above
// those bits and stay below 0xF000, where the system's own commands begin.
void CRecordTransfer::AddSystemMenuEntries(CMenu* systemMenu) {
  systemMenu->AppendMenu(MF_SEPARATOR);
  systemMenu->AppendMenu(MF_STRING, IDM_IMPORT_RECORDS, kImportMenuText);
  systemMenu->AppendMenu(MF_STRING, IDM_EXPORT_RECORDS, kExportMenuText);
}

BOOL CRecordTransfer::RunSystemCommand(CVaultWindow& window, UINT id) {
  switch (id) {
    // TRUE says that the id was handled here, even when the user cancelled or the import failed.
    case IDM_IMPORT_RECORDS: Import(window); return TRUE;
    case IDM_EXPORT_RECORDS: Export(window); return TRUE;
    default: return FALSE;
  }
}

// The keyword's order is applied to the freshly filled rows; without a keyword they stay as
// FillList leaves them.
void CRecordTransfer::ReloadList(CVaultWindow& window) {
  window.Records().FillList();
  if (!g_strKeyword.IsEmpty()) window.Records().OrderByKeyword();
}

void CRecordTransfer::Import(CVaultWindow& window) {
  window.EndCellEditAsEscape();
  if (!g_pStore) return;
  // Asked before the file dialog so that nobody picks a file in vain. ImportFile asks again after
  // its question.
  if (g_pStore->IsWritingStopped()) {
    AfxMessageBox(kImportWritingStoppedMessage, kNotice);
    return;
  }
  CString path;
  FileDialogRequest request{};
  request.owner = window.Dialog().m_hWnd;
  request.title = kImportDialogTitle;
  request.filter = kCsvFilter;
  request.flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
  if (!AfxGetFileName(request, path)) return;
  // Out of memory, every owner on the way has wiped and let go what it held
  // by the time the message is shown.
  bool stored = false;
  // Memory can run out before the records are stored or later, while the list is filled. The
  // stored flag tells the two apart, since "nothing was imported" would be false in the second
  // case.
  try {
    ImportFile(window, path, &stored);
  } catch (const std::bad_alloc&) {
    AfxMessageBox(stored ? kImportListOutOfMemoryMessage : kImportOutOfMemoryMessage, kNotice);
  }
}

void CRecordTransfer::ImportFile(CVaultWindow& window, const CString& path, bool* stored) {
  // The file's bytes, the records read and the plan are wiped as they go.
  SecretBytes bytes;
  SecretRecords vault;
  CsvImportPlan plan;
  CsvProblem problem;
  bool vaultRead = true;
  {
    // The window does not answer while a large file is read and planned.
    CWaitCursor wait;
    problem = ReadCsvFile(WideToUtf8(path), &bytes);
    // The store is read only when the file was. A bad file leaves vaultRead true, so the file's
    // own problem is told below and not a failed read of the vault.
    vaultRead = !problem.ok() || ReadStoreRecords(&vault);
    if (problem.ok() && vaultRead) {
      // The planner's result replaces the reader's, so one check below covers a file that could
      // not be read and one whose content is refused.
      problem = PlanCsvImport(bytes, vault.records(), WideToUtf8(AutomaticRecordName()), &plan);
    }
  }
  if (!vaultRead) {
    TellFailedRead(window, kUnreadableNowMessage, kImportWritingStoppedMessage);
    return;
  }
  if (!problem.ok()) {
    AfxMessageBox(RefusalMessage(problem, bytes, path), kNotice);
    return;
  }
  // From here on the plan alone is needed. The vault's records and the file's bytes go before the
  // question, which may stand open for long; the bytes could not go sooner because RefusalMessage
  // reads them.
  vault.Clear();
  bytes.Clear();

  CString text;
  // A file whose rows were all skipped is no error. The details say why, for instance that 5 rows
  // equal records already there.
  if (plan.add.size() == 0) {
    text.Format(kNothingToImportFormat, PlanDetails(plan).GetString());
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
    return;
  }
  // ReadAsLines starts with its own empty line, so the two texts join correctly even when
  // PlanDetails is empty.
  text.Format(kImportQuestionFormat, static_cast<int>(plan.add.size()),
              (PlanDetails(plan) + ReadAsLines(plan)).GetString());
  if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // The question's loop may have run a read that stopped the writing.
  if (g_pStore->IsWritingStopped()) {
    AfxMessageBox(kImportWritingStoppedMessage, kNotice);
    return;
  }
  // The result is passed on to Import at once, before the reload has a chance to run out of
  // memory.
  const bool done = StorePlannedRecords(plan.add);
  *stored = done;
  // Taken before Clear, because the message below still needs the number.
  const int added = static_cast<int>(plan.add.size());
  plan.add.Clear();
  // The records stand in the list behind the message that tells of them.
  ReloadList(window);
  // The list has been read again in both cases, so after a failure too it is filled from the store
  // and not from the plan.
  if (done) {
    text.Format(kImportedMessage, added);
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
  } else {
    AfxMessageBox(kImportFailedMessage, kNotice);
  }
}

void CRecordTransfer::Export(CVaultWindow& window) {
  window.EndCellEditAsEscape();
  if (!g_pStore) return;
  // What an export that died on the way left goes first.
  EraseUnfinishedExportsAndTell();
  CExportPasswordDlg confirm(&window.Dialog(), window.Lock().ExportTries());
  const INT_PTR answer = confirm.DoModal();
  // Too many wrong passwords lock the vault; any other answer but IDOK just ends the export
  // without a message.
  if (answer == kExportLocksVault) {
    window.Lock().Request(LockReason::kExportTries);
    return;
  }
  if (answer != IDOK) return;
  CString path;
  FileDialogRequest request{};
  request.save = true;
  request.owner = window.Dialog().m_hWnd;
  request.title = kExportDialogTitle;
  request.filter = kCsvFilter;
  request.fileName = kExportFileName;
  request.extension = L"csv";
  // OFN_OVERWRITEPROMPT lets the dialog ask before an existing file is replaced; nothing below
  // asks again.
  request.flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
  if (!AfxGetFileName(request, path)) return;
  int count = 0;
  std::string left;
  CString text;
  // Set in the try block and read after it. The catch returns, so the switch never sees it without
  // a value.
  CsvExportOutcome outcome;
  try {
    outcome = ExportVaultCsv(WideToUtf8(path), &count, &UnfinishedExportNotes(), &left);
  } catch (const std::bad_alloc&) {  // what was read and built is wiped and let go
    AfxMessageBox(kExportOutOfMemoryMessage, kNotice);
    return;
  }
  switch (outcome) {
    case CsvExportOutcome::kWritten:
      text.Format(kExportedMessage, count, AsWindowsPath(path).GetString());
      AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
      return;
    case CsvExportOutcome::kUnreadable:
      TellFailedRead(window, kExportUnreadableMessage, kExportWritingStoppedMessage);
      return;
    case CsvExportOutcome::kNotWritten:
      text.Format(kExportNotWrittenMessage, AsWindowsPath(path).GetString());
      AfxMessageBox(text, kNotice);
      return;
    // The one outcome that reads left. Both paths are named because the unfinished file may hold
    // passwords in plain text and the user has to delete it by hand.
    case CsvExportOutcome::kLeftBehind:
      text.Format(kExportLeftBehindMessage, AsWindowsPath(path).GetString(), AsWindowsPath(Wide(left)).GetString());
      AfxMessageBox(text, kNotice);
      return;
  }
}

#include "ui/record_transfer.h"

#include "framework/file_dialog.h"
#include "framework/menu.h"
#include "framework/message_box.h"
#include "res/resource.h"
#include "store/csv_export.h"
#include "store/csv_import.h"
#include "store/csv_store.h"
#include "store/csv_text.h"
#include "store/password_store.h"
#include "store/text_convert.h"
#include "store/vault_globals.h"
#include "ui/export_password_dlg.h"
#include "ui/read_failure.h"
#include "ui/record_commit.h"
#include "ui/record_texts.h"
#include "ui/unfinished_exports.h"
#include "ui/vault_dlg.h"

#include <commdlg.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace {

constexpr UINT kNotice = MB_OK | MB_ICONEXCLAMATION;
constexpr const wchar_t* kCsvFilter = L"CSV 文件 (*.csv)|*.csv|所有文件 (*.*)|*.*|";

CString Wide(const std::string& text) { return Utf8ToWide(text.data(), static_cast<int>(text.size())); }

// "label：a，b，c。" of the counts that are not zero, each put into its
// format; empty when all are zero.
CString CountLine(const wchar_t* label, std::initializer_list<std::pair<int, const wchar_t*>> counts) {
  CString line;
  for (const auto& [count, format] : counts) {
    if (count == 0) continue;
    CString item;
    item.Format(format, count);
    line += line.IsEmpty() ? CString(label) : CString(L"，");
    line += item;
  }
  if (!line.IsEmpty()) line += L"。";
  return line;
}

// The lines of a plan's skipped rows and of the texts it does not keep,
// after an empty line; empty when there are none.
CString PlanDetails(const CsvImportPlan& plan) {
  const CString skipped = CountLine(L"跳过：", {{plan.skippedEmpty, L"%d条没有用户名和密码"},
                                                {plan.skippedDuplicate, L"%d条与已有记录或前面的行相同"},
                                                {plan.skippedTooLong, L"%d条有超过1000个字符的内容"}});
  const CString dropped = CountLine(L"不保存的内容：", {{plan.droppedNotes, L"%d条的备注"},
                                                        {plan.droppedUrls, L"%d条的网址"},
                                                        {plan.droppedOneTimePasswords, L"%d条的一次性密码"}});
  CString details;
  for (const CString* line : {&skipped, &dropped}) {
    if (line->IsEmpty()) continue;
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
  if (DecodeCsvBytes(bytes.data(), bytes.size(), &text)) ParseCsv(text.data(), text.size(), &table);
  FindCsvColumns(table, &columns);
  const bool noUserName = columns.userName < 0;
  const bool noPassword = columns.password < 0;
  CString missing = noUserName && noPassword ? L"用户名列和密码列" : noUserName ? L"用户名列" : L"密码列";
  CString names;
  if (noUserName) names += L"\n用户名列的列名可以是：" + Wide(CsvColumnNameList(CsvColumn::kUserName));
  if (noPassword) names += L"\n密码列的列名可以是：" + Wide(CsvColumnNameList(CsvColumn::kPassword));
  return missing + L"。\n" + names;
}

// The message of a refused file, naming the line where there is one.
CString RefusalMessage(const CsvProblem& problem, const SecretBytes& bytes, const CString& path) {
  CString reason;
  switch (problem.error) {
    case CsvError::kNone:
    case CsvError::kUnreadable: reason = L"文件读不出来（可能已经不在了，或者没有读取权限）。"; break;
    case CsvError::kTooLarge: reason = L"文件超过64 MB，不是密码的导出文件。"; break;
    case CsvError::kNotText: reason = L"文件不是文本（CSV）文件。"; break;
    case CsvError::kNoHeader: reason = L"文件是空的，连标题行都没有。"; break;
    case CsvError::kUnclosedQuote:
      reason.Format(L"第%d行开始的引号到文件末尾都没有结束，文件可能不完整。", problem.line);
      break;
    case CsvError::kExtraField: reason.Format(L"第%d行的字段比标题行多，分不清各个字段是什么。", problem.line); break;
    case CsvError::kUnknownHeader:
      reason.Format(L"第%d行（标题行）里没有", problem.line);
      reason += MissingColumns(bytes);
      break;
  }
  CString message;
  message.Format(L"不能导入这个文件：\n%s\n\n%s\n\n没有导入任何记录。", AsWindowsPath(path).GetString(),
                 reason.GetString());
  return message;
}

}  // namespace

void CRecordTransfer::AddSystemMenuEntries(CMenu* systemMenu) {
  systemMenu->AppendMenu(MF_SEPARATOR);
  systemMenu->AppendMenu(MF_STRING, IDM_IMPORT_RECORDS, kImportMenuText);
  systemMenu->AppendMenu(MF_STRING, IDM_EXPORT_RECORDS, kExportMenuText);
}

BOOL CRecordTransfer::RunSystemCommand(CVaultDlg& window, UINT id) {
  switch (id) {
    case IDM_IMPORT_RECORDS: Import(window); return TRUE;
    case IDM_EXPORT_RECORDS: Export(window); return TRUE;
    default: return FALSE;
  }
}

void CRecordTransfer::ReloadList(CVaultDlg& window) {
  window.FillList();
  if (!g_strKeyword.IsEmpty()) window.OrderByKeyword();
}

void CRecordTransfer::TellFailedRead(CVaultDlg& window, const wchar_t* busy, const wchar_t* stopped) {
  if (UnreadableNow(LastResultCode())) {
    AfxMessageBox(busy, kNotice);
    return;
  }
  if (g_pStore->IsWritingStopped()) {
    AfxMessageBox(stopped, kNotice);
    return;
  }
  const ReadOutcome outcome = window.ReadRowsInKeywordOrder();
  // Read whole now: whatever it was has passed, and another try may work.
  if (outcome == kReadComplete) {
    AfxMessageBox(busy, kNotice);
    return;
  }
  window.AnswerRead(outcome);
}

void CRecordTransfer::Import(CVaultDlg& window) {
  window.EndCellEditAsEscape();
  if (!g_pStore) return;
  if (g_pStore->IsWritingStopped()) {
    AfxMessageBox(kImportWritingStoppedMessage, kNotice);
    return;
  }
  CString path;
  FileDialogRequest request{};
  request.owner = window.m_hWnd;
  request.title = L"导入记录";
  request.filter = kCsvFilter;
  request.flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
  if (!AfxGetFileName(request, path)) return;

  // The file's bytes, the records read and the plan are wiped as they go.
  SecretBytes bytes;
  CsvProblem problem = ReadCsvFile(WideToUtf8(path), &bytes);
  SecretRecords stored;
  if (problem.ok() && !ReadStoreRecords(&stored)) {
    TellFailedRead(window, kUnreadableNowMessage, kImportWritingStoppedMessage);
    return;
  }
  CsvImportPlan plan;
  if (problem.ok()) problem = PlanCsvImport(bytes, stored.records(), WideToUtf8(AutomaticRecordName()), &plan);
  if (!problem.ok()) {
    AfxMessageBox(RefusalMessage(problem, bytes, path), kNotice);
    return;
  }
  stored.Clear();
  bytes.Clear();

  CString text;
  if (plan.add.size() == 0) {
    text.Format(kNothingToImportFormat, PlanDetails(plan).GetString());
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
    return;
  }
  text.Format(kImportQuestionFormat, static_cast<int>(plan.add.size()), PlanDetails(plan).GetString());
  if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // The question's loop may have run a read that stopped the writing.
  if (g_pStore->IsWritingStopped()) {
    AfxMessageBox(kImportWritingStoppedMessage, kNotice);
    return;
  }
  const bool done = StoreImportedRecords(plan.add.records());
  const int added = static_cast<int>(plan.add.size());
  plan.add.Clear();
  // The records stand in the list behind the message that tells of them.
  ReloadList(window);
  if (done) {
    text.Format(kImportedMessage, added);
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
  } else {
    AfxMessageBox(kImportFailedMessage, kNotice);
  }
}

void CRecordTransfer::Export(CVaultDlg& window) {
  window.EndCellEditAsEscape();
  if (!g_pStore) return;
  // What an export that died on the way left goes first.
  EraseUnfinishedExportsAndTell();
  CExportPasswordDlg confirm(&window, window.m_lock.ExportTries());
  const INT_PTR answer = confirm.DoModal();
  if (answer == kExportLocksVault) {
    window.m_lock.Request();
    return;
  }
  if (answer != IDOK) return;
  CString path;
  FileDialogRequest request{};
  request.save = true;
  request.owner = window.m_hWnd;
  request.title = L"导出记录";
  request.filter = kCsvFilter;
  request.fileName = kExportFileName;
  request.extension = L"csv";
  request.flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
  if (!AfxGetFileName(request, path)) return;
  int count = 0;
  std::string left;
  CString text;
  switch (ExportVaultCsv(WideToUtf8(path), &count, &UnfinishedExportNotes(), &left)) {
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
    case CsvExportOutcome::kLeftBehind:
      text.Format(kExportLeftBehindMessage, AsWindowsPath(path).GetString(), AsWindowsPath(Wide(left)).GetString());
      AfxMessageBox(text, kNotice);
      return;
  }
}

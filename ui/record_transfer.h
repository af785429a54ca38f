// Records in and out through CSV files, from the main window's system menu:
// 导入记录 reads a file that a browser or another keeper exported, asks once
// with the counts and stores every new record in one transaction; 导出记录
// asks for the login password again and writes every record to a file of
// the user's choice.
#pragma once

#include "framework/cstring.h"

class CMenu;
class CVaultWindow;

// The system menu's entries (IDM_IMPORT_RECORDS, IDM_EXPORT_RECORDS).
constexpr const wchar_t* kImportMenuText = L"导入记录(&I)...";
constexpr const wchar_t* kExportMenuText = L"导出记录(&E)...";

// The question before an import. %d: the records to be added; the lines of
// skipped rows and of texts not kept follow it where any were counted.
constexpr const wchar_t* kImportQuestionFormat = L"将导入%d条记录。%s\n\n是否导入?";
// After those lines in the question: the encoding the file was read in
// ("UTF-8", "UTF-16", "GB18030") and the first record's name as read, so
// that a file read in the wrong one is seen before anything is stored.
constexpr const wchar_t* kImportReadAsFormat = L"\n\n文件编码：%s\n第一条记录的名称：%s";
// %d: the added records whose name was taken and was made unique.
constexpr const wchar_t* kImportRenamedFormat = L"%d条记录的名称已经有别的记录在用，已在名称后面加上用户名或编号。";
// A first line that names no column: the way to mend the file.
constexpr const wchar_t* kHeaderlessHint =
    L"文件的第一行不是标题行（列名）。请在文件最前面加上一行标题，按各列的顺序写出列名，例如：\n"
    L"name,url,username,password";
// No row of the file adds a record; the same lines follow.
constexpr const wchar_t* kNothingToImportFormat = L"文件里没有可以导入的新记录，什么都没有改动。%s";
// %d: the records stored.
constexpr const wchar_t* kImportedMessage = L"已导入%d条记录。";
constexpr const wchar_t* kImportFailedMessage = L"导入失败：密码文件没能写入。没有导入任何记录，密码文件保持原样。";
// The store refuses every write in this run (a damaged file whose rescue
// was declined, a file changed outside this window).
constexpr const wchar_t* kImportWritingStoppedMessage =
    L"这次运行不能再写入密码文件（它已损坏，或者在这个窗口之外被修改过），所以不能导入记录。\n\n"
    L"什么都没有改动。";
// Memory ran out on the way: everything held was let go.
constexpr const wchar_t* kImportOutOfMemoryMessage =
    L"内存不足，没能读完这个文件。没有导入任何记录，密码文件保持原样。";
constexpr const wchar_t* kImportListOutOfMemoryMessage =
    L"记录已经导入，但内存不足，列表没能重新读出。请关闭程序后重新打开。";
constexpr const wchar_t* kExportOutOfMemoryMessage = L"内存不足，没能导出记录。没有写出任何文件。";
// After an export. %d, %s: the records written, the file's path.
constexpr const wchar_t* kExportedMessage =
    L"已把%d条记录导出到：\n%s\n\n这个文件里的密码都是明文。用完后请立即删除它。";
// %s: the file's path.
constexpr const wchar_t* kExportNotWrittenMessage =
    L"没能写入文件：\n%s\n\n没有写出任何文件（可能没有写入权限，或者磁盘已满）。";
// The same, when the unfinished file could not be removed. %s, %s: the
// file's path, the unfinished file's path.
constexpr const wchar_t* kExportLeftBehindMessage =
    L"没能写入文件：\n%s\n\n没写完的文件删不掉，里面可能有明文的密码：\n%s\n\n请自己删除这个文件（并清空回收站）。";
// The vault reads no longer (damaged, or changed outside this window), and
// that has been told already.
constexpr const wchar_t* kExportWritingStoppedMessage =
    L"密码文件读不出来（它已损坏，或者在这个窗口之外被修改过），所以没有导出任何记录。\n\n"
    L"请关闭程序，然后重新启动：启动时可以把还能读出的记录救到一个新的密码文件里。";

// The name the save-file dialog offers.
constexpr const wchar_t* kExportFileName = L"zarvik-导出.csv";

class CRecordTransfer {
 public:
  // Adds the two entries to the window's system menu, at its end.
  static void AddSystemMenuEntries(CMenu* systemMenu);
  // Runs the command of a system-menu id (low four bits cleared); FALSE
  // when it is neither of the two.
  static BOOL RunSystemCommand(CVaultWindow& window, UINT id);

  static void Import(CVaultWindow& window);
  static void Export(CVaultWindow& window);

 private:
  // Reads the store into the list again, in the keyword's order.
  static void ReloadList(CVaultWindow& window);
  // The import of the chosen file; stored becomes true once its records are.
  static void ImportFile(CVaultWindow& window, const CString& path, bool* stored);
  // A read of every record failed. A file that is busy is told so (busy);
  // a damaged one (or one changed outside) as the window tells it, through
  // its own read, with the rescue it offers, or, where the window has told
  // it already, with stopped.
  static void TellFailedRead(CVaultWindow& window, const wchar_t* busy, const wchar_t* stopped);
};

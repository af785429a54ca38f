// Records in and out through CSV files, from the main window's system menu:
// 导入记录 reads a file that a browser or another keeper exported, asks once
// with the counts and stores every new record in one transaction; 导出记录
// asks for the login password again and writes every record to a file of
// the user's choice.
#pragma once

#include "framework/cstring.h"

class CMenu;
class CVaultWindow;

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
};

// 密码体检, from the main window's system menu and its list's menus: every
// record's password is read from the store at once, judged in memory
// (store/password_report.h) and wiped; the report's dialog lists what was
// found by the records' names and user names (password_report_dlg.h), and
// the record of a row double-clicked there is selected in the main list.
#pragma once

#include "framework/cstring.h"
#include "ui/password_report_dlg.h"

#include <vector>

class CVaultWindow;

// Reads the store's records and judges them: the report's rows, in the
// judging's order, into rows; checked becomes how many records were read.
// False when the store could not be read (nothing judged). Out of memory
// it throws std::bad_alloc, every password read wiped.
bool ReadPasswordReport(std::vector<PasswordReportRow>* rows, int* checked);

// The command: ends an open cell editor as Esc does, reads and judges,
// shows the report and selects the record chosen there (scrolled into view).
void RunPasswordReport(CVaultWindow& window);

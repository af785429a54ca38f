// The texts the record list shows and the questions and refusals about
// records, shared by the main window and the cell editors' commit rules.
#pragma once

#include "framework/cstring.h"

// The item data row id of the new-record row, which exists only on screen.
constexpr int kNewRecordRowId = -1;

// The new-record row's cells, by column.
constexpr const wchar_t* kPlaceholders[3] = {L"这里输入密码名称", L"这里输入用户名", L"这里输入密码"};
// A stored user name or password as the list shows it after loading...
constexpr const wchar_t* kListMask = L"*******";
// ...and after an edit stored it.
constexpr const wchar_t* kEditMask = L"******";
// A record begun in the user-name or password column: the current time in seconds.
constexpr const wchar_t* kAutomaticNameFormat = L"随机的密码名称%d";

// The most a cell editor takes. A longer text stored from elsewhere is still
// shown whole, and kept unless it is edited.
constexpr int kMaxCellTextLength = 1000;

// A record text as a question or message quotes it: at most its first 60
// characters, then "…", so that the box stays narrower than the screen.
CString QuoteRecordText(const CString& text);
// A typed text as the store takes it, by the rules an import follows too
// (record_text_rules.h): a name or user name on one line (each line break
// pasted into the editor one space) and trimmed, a password trimmed.
CString ShapeTypedText(int column, const CString& text);

// %s: the record's name as shown.
constexpr const wchar_t* kDeleteQuestion = L"确认删除\"%s\"么?";
// %d: the 1-based position of the row that bears the name.
constexpr const wchar_t* kDuplicateNameMessage = L"名称和%d行的相同，请修改!";
// %s, %s: the old value, the new text.
constexpr const wchar_t* kChangeQuestion = L"确认修改\"%s\"到\"%s\"么?";

// When the store does not take a change, the list must not show it as done.
// %s: the record's name.
constexpr const wchar_t* kDeleteFailedMessage = L"没能删除\"%s\"：记录仍然保存在密码文件里。";
constexpr const wchar_t* kSaveFailedMessage = L"修改没有保存：密码文件没能写入。列表将重新读出密码文件里保存的内容。";
// A stored user name or password that could not be read when its cell was
// opened or its edit ended (the file busy, unreadable): no editor opens on
// an empty text, and nothing is changed.
constexpr const wchar_t* kUnreadableValueMessage =
    L"现在读不出这一项保存的内容，什么也没有修改。请稍后再试。列表将重新读出密码文件里保存的内容。";
// A user name or password that the clipboard did not take: another program
// held it open all the while the copy (or cut) tried. The editor keeps its text.
constexpr const wchar_t* kNotCopiedMessage = L"没能复制：剪贴板正被别的程序占用，什么也没有复制。请稍后再试。";
// A read of the list that failed. The file could not be read just now (another
// program holds it, or the disk failed to answer):
constexpr const wchar_t* kUnreadableNowMessage =
    L"现在读不出密码文件，可能有别的程序正在使用它。\n\n什么都没有改动。请稍后再试一次。";
// Rows kept from the last read that worked, while the file still cannot be
// read: no edit acts on them.
constexpr const wchar_t* kStaleRowsMessage =
    L"现在读不出密码文件，列表里灰色的记录可能不是最新的，不能修改。\n\n请稍后再试一次。";
// The file no longer opens under this window's key:
constexpr const wchar_t* kChangedOutsideMessage =
    L"密码文件在这个窗口之外被修改过（可能被替换了或者改了密码），这个窗口不能再读写它。\n\n"
    L"什么都没有改动。请关闭程序，然后重新启动。";
// The file is damaged. %s, %s: the file's path, the path of the copy kept of it.
constexpr const wchar_t* kDamagedFileQuestion =
    L"密码文件已损坏，有些记录读不出来。\n\n文件位置：%s\n原文件已另存为：%s\n\n"
    L"是否把所有还能读出的记录救到一个新的密码文件里?";
// The same, when a copy made earlier holds the same bytes and no new one was made.
constexpr const wchar_t* kDamagedFileEarlierCopyQuestion =
    L"密码文件已损坏，有些记录读不出来。\n\n文件位置：%s\n原文件以前已另存为：%s（内容相同，这次没有再存一份）\n\n"
    L"是否把所有还能读出的记录救到一个新的密码文件里?";
// %d: how many records the new file holds.
constexpr const wchar_t* kRescuedMessage = L"已救出%d条记录。";
// %d: how many records the new file holds, which this run could not open.
constexpr const wchar_t* kRescuedNotReopenedMessage =
    L"已把%d条记录救到一个新的密码文件里，但是现在打不开这个新文件。\n\n程序将关闭，请重新启动程序。";
// A rollback journal beside the file: a change that did not finish.
constexpr const wchar_t* kRescueJournalMessage =
    L"没有救出记录：密码文件还有一次没有完成的修改（旁边的 -journal 文件），现在救出的记录可能不完整。\n\n"
    L"密码文件保持原样，没有改动。请关闭可能在使用它的程序，然后重新启动本程序。";
// No new file was put in place, and the old one no longer opens in this run.
constexpr const wchar_t* kRescueFailedNotReopenedMessage =
    L"没能救出记录：密码文件保持原样，没有改动，但是现在打不开它。\n\n程序将关闭，请重新启动程序。";
constexpr const wchar_t* kRescueFailedMessage = L"没能救出记录：密码文件保持原样，没有改动。列表里只显示能读出的记录。";
// %s: the file's path.
constexpr const wchar_t* kDamagedNoCopyMessage =
    L"密码文件已损坏，有些记录读不出来。\n\n文件位置：%s\n\n"
    L"没能把原文件另存一份，所以没有救出记录，也没有改动这个文件。列表里只显示能读出的记录。";

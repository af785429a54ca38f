// Copying a record's user name or password from the list without showing
// it: Ctrl+B and Ctrl+C on the selected row, and the record menu's
// 复制用户名 and 复制密码. The value is read from the store for the copy alone
// (the list holds only masks), goes to the clipboard through the clipboard
// guard, and is wiped right after; the window's copy line tells of it.
#pragma once

class CCopyNotice;
class CVaultWindow;

// Copies `field` (kFieldUserName or kFieldPassword) of the record in the
// selected row of the window's list and shows `notice` for it. No row
// selected, or the new-record row: nothing is copied. A store that cannot be
// read or a clipboard held elsewhere copies nothing, and the user is told.
void CopySelectedRecordField(CVaultWindow& window, CCopyNotice& notice, int field);

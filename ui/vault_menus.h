// The main window's menus beyond their designed entries. Each new entry goes
// below the designed ones, after a separator, so that those keep their
// places and keys:
// - the record menu (删除): copy the user name or password, undo a delete,
//   restore a backup, the password report, lock;
// - the list menu below the records (新密码记录): import, export, undo a
//   delete, restore a backup, the password report, lock;
// - the system menu, after the about entry (import and export stand before
//   it, record_transfer.h): restore a backup, the password report, lock.
// An entry that cannot act now is greyed: undo a delete while nothing waits
// to be put back (`canUndoDelete` false).
#pragma once

class CMenu;

void AddRecordMenuEntries(CMenu* popup, bool canUndoDelete);
void AddListMenuEntries(CMenu* popup, bool canUndoDelete);
void AddSystemMenuEntries(CMenu* systemMenu);

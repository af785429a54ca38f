#include "ui/vault_menus.h"

#include "framework/menu.h"
#include "res/resource.h"
#include "ui/ui_texts.h"

namespace {

// What both list menus offer below their own entries.
void AddVaultCommands(CMenu* popup, bool canUndoDelete) {
  popup->AppendMenu(MF_SEPARATOR);
  popup->AppendMenu(MF_STRING | (canUndoDelete ? 0 : MF_GRAYED), ID_UNDO_DELETE, kUndoDeleteMenuText);
  popup->AppendMenu(MF_SEPARATOR);
  popup->AppendMenu(MF_STRING, ID_RESTORE_BACKUP, kRestoreBackupMenuText);
  popup->AppendMenu(MF_STRING, ID_PASSWORD_REPORT, kPasswordReportMenuText);
  popup->AppendMenu(MF_SEPARATOR);
  popup->AppendMenu(MF_STRING, ID_LOCK_VAULT, kLockMenuText);
}

}  // namespace

void AddRecordMenuEntries(CMenu* popup, bool canUndoDelete) {
  popup->AppendMenu(MF_SEPARATOR);
  popup->AppendMenu(MF_STRING, ID_COPY_USER_NAME, kCopyUserNameMenuText);
  popup->AppendMenu(MF_STRING, ID_COPY_PASSWORD, kCopyPasswordMenuText);
  AddVaultCommands(popup, canUndoDelete);
}

void AddListMenuEntries(CMenu* popup, bool canUndoDelete) {
  popup->AppendMenu(MF_SEPARATOR);
  popup->AppendMenu(MF_STRING, ID_IMPORT_RECORDS, kImportMenuText);
  popup->AppendMenu(MF_STRING, ID_EXPORT_RECORDS, kExportMenuText);
  AddVaultCommands(popup, canUndoDelete);
}

void AddSystemMenuEntries(CMenu* systemMenu) {
  systemMenu->AppendMenu(MF_SEPARATOR);
  systemMenu->AppendMenu(MF_STRING, IDM_RESTORE_BACKUP, kRestoreBackupMenuText);
  systemMenu->AppendMenu(MF_STRING, IDM_PASSWORD_REPORT, kPasswordReportMenuText);
  systemMenu->AppendMenu(MF_SEPARATOR);
  systemMenu->AppendMenu(MF_STRING, IDM_LOCK_VAULT, kLockMenuText);
}

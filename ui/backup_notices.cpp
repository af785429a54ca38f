#include "ui/backup_notices.h"

#include "framework/message_box.h"
#include "store/text_convert.h"
#include "store/vault_globals.h"
#include "ui/read_failure.h"
#include "ui/ui_texts.h"
#include "ui/user_settings.h"

namespace {

bool g_failureTold = false;
bool g_loginNoted = false;

CString BackupFolderShown() {
  const std::string folder = BackupFolderOf(WideToUtf8(g_strDbPath));
  return AsWindowsPath(Utf8ToWide(folder.data(), static_cast<int>(folder.size())));
}

}  // namespace

int BackupCountSetting() {
  DWORD count = 0;
  DWORD size = sizeof count;
  if (::RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kBackupCountValue, RRF_RT_REG_DWORD, nullptr, &count, &size) !=
      ERROR_SUCCESS) {
    return kDefaultBackupCount;
  }
  return static_cast<int>(count < kMostBackupCount ? count : kMostBackupCount);
}

void NoteLogin() { g_loginNoted = true; }

void BackUpAfterLogin(ReadOutcome firstRead) {
  if (!g_loginNoted) return;
  g_loginNoted = false;
  BackupRequest request;
  request.readSound = firstRead == kReadComplete;
  request.keep = BackupCountSetting();
  if (TakeBackup(WideToUtf8(g_strDbPath), request) != BackupOutcome::kFailed || g_failureTold) return;
  g_failureTold = true;
  CString text;
  text.Format(kBackupFailedMessage, BackupFolderShown().GetString());
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void ResetBackupNotices() {
  g_failureTold = false;
  g_loginNoted = false;
}

CString PasswordChangedText(const RekeyTally& backups) {
  CString text = kPasswordChangedMessage;
  if (backups.carried + backups.removed + backups.left == 0) return text;
  CString line;
  line.Format(kBackupsCarriedMessage, backups.carried);
  text += L"\n" + line;
  if (backups.removed > 0) {
    line.Format(kBackupsRemovedMessage, backups.removed);
    text += L"\n" + line;
  }
  if (backups.left > 0) {
    line.Format(kBackupsLeftMessage, backups.left, BackupFolderShown().GetString());
    text += L"\n" + line;
  }
  return text;
}

// What the user hears of the vault's backups: the backup a login takes of
// a sound file (a failure told once per run, never in the way of the
// vault), and how many backups a password change carried over.
#pragma once

#include "framework/cstring.h"
#include "store/store_outcomes.h"
#include "store/vault_backups.h"

#include <windows.h>

// The per-user setting (under kSettingsKey): how many backups are kept, 0
// for none (the ones there are then left as they are); kDefaultBackupCount
// when the value is missing or not a DWORD.
constexpr const wchar_t* kBackupCountValue = L"BackupCount";
// More than this many are never kept, whatever the setting says.
constexpr DWORD kMostBackupCount = 1000;
int BackupCountSetting();

// The login dialog opened the vault under the right password.
void NoteLogin();

// After the main window's first read of the records since it opened or
// was unlocked: when a login opened the vault (not a first start, which
// has just made it) and that read was complete, backs the vault up. Tells
// a failure the first time in this run only.
void BackUpAfterLogin(ReadOutcome firstRead);

// For tests: no login noted, and the next failure is told again.
void ResetBackupNotices();

// The message after a password change: kPasswordChangedMessage, and where
// there were backups a line each for those carried over, removed and left.
CString PasswordChangedText(const RekeyTally& backups);

#include "ui/read_failure.h"

#include "framework/message_box.h"
#include "store/vault_globals.h"
#include "store/vault_rescue.h"
#include "ui/backup_time.h"
#include "ui/ui_texts.h"

namespace {

constexpr UINT kNotice = MB_OK | MB_ICONEXCLAMATION;

// The message after a rescue that put its new vault in place: where its
// records came from, and the backups that could not be used.
CString RescuedMessage(int rescued, const RescueSources& sources) {
  CString text;
  const CString time = BackupTimeText(sources.backupStamp);
  if (sources.backupStamp.empty()) {
    text.Format(kRescuedMessage, rescued);
  } else if (sources.fromBackup > 0) {
    text.Format(kRescuedWithBackupMessage, rescued, sources.fromFile, time.GetString(), sources.fromBackup);
  } else {
    text.Format(kRescuedBackupAddedNothingMessage, rescued, time.GetString());
  }
  if (sources.backupsNotOpening > 0) {
    CString note;
    note.Format(kBackupsNotUsedNote, sources.backupsNotOpening);
    text += note;
  }
  return text;
}

// A damaged vault: the original is copied before anything else happens;
// then the user chooses between a rescue and the records as they read.
// Whatever is not rescued is never written to: the store stops writing
// until the next start.
ReadAnswer AnswerDamage() {
  // Once answered, a later read of the same damage shows what it can.
  if (g_pStore->IsWritingStopped()) return kShowAsRead;
  const CString where = AsWindowsPath(g_strDbPath);
  BOOL earlier = FALSE;
  const CString copy = CPasswordStore::KeepDamagedCopy(g_strDbPath, &earlier);
  CString text;
  if (copy.IsEmpty()) {
    g_pStore->StopWriting();
    text.Format(kDamagedNoCopyMessage, where.GetString());
    AfxMessageBox(text, kNotice);
    return kShowAsRead;
  }
  text.Format(earlier ? kDamagedFileEarlierCopyQuestion : kDamagedFileQuestion, where.GetString(),
              AsWindowsPath(copy).GetString());
  if (AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
    g_pStore->StopWriting();
    return kShowAsRead;
  }
  int rescued = 0;
  RescueSources sources;
  switch (g_pStore->RescueRecords(g_strDbPath, rescued, &sources)) {
    case kRescued: AfxMessageBox(RescuedMessage(rescued, sources), MB_OK | MB_ICONINFORMATION); return kReadAgain;
    case kRescueNotReopened:
      // The store is closed: nothing more can be read or written.
      text.Format(kRescuedNotReopenedMessage, rescued);
      AfxMessageBox(text, kNotice);
      return kEndWindow;
    case kRescueFailedNotReopened:
      // Nothing was rescued, and the store is closed all the same.
      AfxMessageBox(kRescueFailedNotReopenedMessage, kNotice);
      return kEndWindow;
    case kRescueJournalBeside:
      g_pStore->StopWriting();
      AfxMessageBox(kRescueJournalMessage, kNotice);
      return kShowAsRead;
    case kRescueFailed: break;
  }
  g_pStore->StopWriting();
  AfxMessageBox(kRescueFailedMessage, kNotice);
  return kShowAsRead;
}

}  // namespace

CString AsWindowsPath(const CString& path) {
  CString windows;
  for (int i = 0; i < path.GetLength(); ++i) windows += path[i] == L'/' ? L'\\' : path[i];
  return windows;
}

ReadAnswer AnswerReadFailure(ReadOutcome outcome) {
  switch (outcome) {
    case kReadComplete: return kShowAsRead;
    case kReadUnavailable: AfxMessageBox(kUnreadableNowMessage, kNotice); return kShowAsRead;
    case kReadReplaced:
      g_pStore->StopWriting();
      AfxMessageBox(kChangedOutsideMessage, kNotice);
      return kShowAsRead;
    case kReadDamaged: {
      // Its question runs a message loop, which may dispatch a posted reload
      // that meets the same damage: that one shows what it reads.
      static bool answering = false;
      if (answering) return kShowAsRead;
      answering = true;
      const ReadAnswer answer = AnswerDamage();
      answering = false;
      return answer;
    }
  }
  return kShowAsRead;
}

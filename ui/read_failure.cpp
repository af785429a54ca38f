#include "ui/read_failure.h"

#include "framework/message_box.h"
#include "store/vault_globals.h"
#include "ui/record_texts.h"

namespace {

constexpr UINT kNotice = MB_OK | MB_ICONEXCLAMATION;

// A damaged vault: the original is copied before anything else happens;
// then the user chooses between a rescue and the records as they read.
// Whatever is not rescued is never written to: the store stops writing
// until the next start.
BOOL AnswerDamage() {
  // Once answered, a later read of the same damage shows what it can.
  if (g_pStore->IsWritingStopped()) return FALSE;
  const CString where = AsWindowsPath(g_strDbPath);
  const CString copy = CPasswordStore::KeepDamagedCopy(g_strDbPath);
  CString text;
  if (copy.IsEmpty()) {
    g_pStore->StopWriting();
    text.Format(kDamagedNoCopyMessage, where.GetString());
    AfxMessageBox(text, kNotice);
    return FALSE;
  }
  text.Format(kDamagedFileQuestion, where.GetString(), AsWindowsPath(copy).GetString());
  if (AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
    g_pStore->StopWriting();
    return FALSE;
  }
  int rescued = 0;
  if (!g_pStore->RescueRecords(g_strDbPath, rescued)) {
    g_pStore->StopWriting();
    AfxMessageBox(kRescueFailedMessage, kNotice);
    return FALSE;
  }
  text.Format(kRescuedMessage, rescued);
  AfxMessageBox(text, kNotice);
  return TRUE;
}

}  // namespace

CString AsWindowsPath(const CString& path) {
  CString windows;
  for (int i = 0; i < path.GetLength(); ++i) windows += path[i] == L'/' ? L'\\' : path[i];
  return windows;
}

BOOL AnswerReadFailure(ReadOutcome outcome) {
  switch (outcome) {
    case kReadComplete: return FALSE;
    case kReadUnavailable: AfxMessageBox(kUnreadableNowMessage, kNotice); return FALSE;
    case kReadReplaced:
      g_pStore->StopWriting();
      AfxMessageBox(kChangedOutsideMessage, kNotice);
      return FALSE;
    case kReadDamaged: return AnswerDamage();
  }
  return FALSE;
}

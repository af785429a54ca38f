/*
 * Picks what to tell after a failed read: busy, writing stopped or, when neither explains it,
 * whatever a fresh read of the records shows.
 */
#include "ui/failed_read_notice.h"

#include "framework/message_box.h"
#include "store/csv_store.h"
#include "store/password_store.h"
#include "store/vault_globals.h"
#include "ui/record_list.h"
#include "ui/ui_texts.h"
#include "ui/vault_window.h"

namespace {

constexpr UINT kNotice = MB_OK | MB_ICONEXCLAMATION;

}  // namespace

void TellFailedRead(CVaultWindow& window, const wchar_t* busy, const wchar_t* stopped) {
  if (LastFailureWasBusy()) {
    AfxMessageBox(busy, kNotice);
    return;
  }
  if (g_pStore->IsWritingStopped()) {
    AfxMessageBox(stopped, kNotice);
    return;
  }
  const ReadOutcome outcome = window.Records().ReadInKeywordOrder();
  // Read whole now: whatever it was has passed, and another try may work.
  if (outcome == kReadComplete) {
    AfxMessageBox(busy, kNotice);
    return;
  }
  // The second read failed too, so the list answers for its outcome and neither passed text is
  // used.
  window.Records().AnswerRead(outcome);
}

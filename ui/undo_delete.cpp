#include "ui/undo_delete.h"

#include "framework/message_box.h"
#include "ui/deleted_records.h"
#include "ui/record_list.h"
#include "ui/record_texts.h"
#include "ui/ui_texts.h"
#include "ui/vault_window.h"

void UndoDelete(CVaultWindow& window) {
  CRecordList& records = window.Records();
  if (!HasDeletedRecords() || records.RefuseStaleRows()) return;
  int rowId = 0;
  CString name;
  const UndoDeleteOutcome outcome = UndoNewestDelete(rowId, name);
  if (outcome == UndoDeleteOutcome::kNothingToUndo) return;
  if (outcome != UndoDeleteOutcome::kRestored) {
    CString message;
    message.Format(outcome == UndoDeleteOutcome::kNameTaken ? kUndoDeleteNameTakenMessage : kUndoDeleteFailedMessage,
                   QuoteRecordText(name).GetString());
    AfxMessageBox(message);
    return;
  }
  // The list reads the store again, and the record's row is the selected one.
  records.FillList();
  const int row = records.FindRecordRow(rowId, 0);
  if (row < 0) return;
  CListCtrl& list = records.Control();
  list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  records.ScrollIntoView(row);
}

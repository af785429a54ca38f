// The record rules of the main window's cell editors: what an ended edit
// does to the store and to the list, and which cells show a stored value
// while they are edited.
#include "ui/cell_edit.h"

void CCellEdit::CommitEdit() { CListCellEditor::CommitEdit(); }

void CCellEdit::BeginEdit(int row, int column) { CListCellEditor::BeginEdit(row, column); }

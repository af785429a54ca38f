// The undo of a delete (the list menus' 撤销删除, Ctrl+Z in the list): the
// newest record deleted while the vault is open goes back where it stood,
// and its row is selected; a name another record bears now, or a file that
// does not take it, is told and changes nothing.
#pragma once

class CVaultWindow;

void UndoDelete(CVaultWindow& window);

// What the main window's parts (its lock, its import and export, its keys)
// may ask of the window: the window itself, the rows of its record list, and
// a few operations of its own. The main window (vault_dlg.h) implements it.
#pragma once

#include "framework/dialog.h"
#include "framework/geometry.h"

class CRecordList;
class CVaultLock;

class CVaultWindow {
 public:
  // The window itself.
  virtual CDialog& Dialog() = 0;
  // The rows of its record list.
  virtual CRecordList& Records() = 0;
  // Its lock (the export's wrong tries are counted there).
  virtual CVaultLock& Lock() = 0;
  // Ends an open cell editor as Esc ends it: nothing stored, nothing asked.
  virtual void EndCellEditAsEscape() = 0;
  // Forgets where a mouse button last went down on the list.
  virtual void ForgetListPress() = 0;
  // Opens the name cell of `row` for editing, once the messages before have run.
  virtual void BeginNameEdit(int row) = 0;
  // Shows the pop-up of menu resource `menuId` at `point` (the list's client
  // coordinates); its command comes to the window.
  virtual void ShowPopupMenu(UINT menuId, CPoint point) = 0;
  // Told by the lock once it has closed the store and emptied the list (the
  // login follows): what the window keeps of the records beyond the list
  // goes here. Nothing by default.
  virtual void OnVaultClosed() {}

 protected:
  ~CVaultWindow() = default;
};

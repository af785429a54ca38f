// CDialog: a modal dialog from a dialog template. The object runs the dialog
// window it creates in DoModal; the window lives only during DoModal, and
// the object is attached to it from WM_INITDIALOG until it is destroyed.
// Controls are bound to member objects in DoDataExchange with DDX_Control.
// DoModal runs the framework's own message loop, so that every message for
// the dialog or one of its windows passes through PreTranslateMessage of the
// attached objects from that window up to the dialog (the dialog's own turns
// Tab, Enter and Esc into the dialog manager's navigation and commands).
#pragma once

#include "framework/wnd.h"

class CDataExchange;

class CDialog : public CWnd {
 public:
  // --- construction ---
  // From the dialog resource `templateId` of the program's module.
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  // Without a template: InitModalIndirect gives one before DoModal.
  CDialog() = default;
  // Uses the in-memory template (which must outlive DoModal) instead of a resource.
  BOOL InitModalIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent = nullptr);

  // --- operations ---
  // Runs the dialog; returns the result given to EndDialog, or -1 if the
  // dialog could not be created. The owner is the parent given, else the
  // thread's active window. Running a dialog that runs already, or one
  // without a template, is a programming error (see base/checks.h).
  virtual INT_PTR DoModal();
  void EndDialog(int result);
  // Moves data between the controls and the members: FALSE loads the
  // controls, TRUE saves them. Always succeeds here.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  // --- overridables ---
  // The dialog manager's keyboard handling (IsDialogMessage).
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // After the controls exist: does UpdateData(FALSE). Returns TRUE to let
  // the dialog manager give focus to the first control.
  virtual BOOL OnInitDialog();
  // IDOK: UpdateData(TRUE), then EndDialog(IDOK).
  virtual void OnOK();
  // IDCANCEL (also Esc and closing the window): EndDialog(IDCANCEL).
  virtual void OnCancel();

 protected:
  virtual void DoDataExchange(CDataExchange* pDX);

  DECLARE_MESSAGE_MAP()

 private:
  static INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Runs the created dialog window until EndDialog; returns its result.
  INT_PTR RunModalLoop(HWND owner);

  UINT m_templateId = 0;
  const DLGTEMPLATE* m_template = nullptr;
  CWnd* m_parent = nullptr;
  bool m_bEnded = false;  // EndDialog was called during this DoModal
  INT_PTR m_nResult = -1;
};

// One exchange between a dialog's controls and its members.
class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
  BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
  CWnd* m_pDlgWnd;
};

// Attaches `control` to the dialog's control `id` the first time it is
// called (later calls change nothing): PreSubclassWindow, then the control's
// messages go through `control`'s message map before its own procedure.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

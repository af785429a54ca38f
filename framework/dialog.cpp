#include "framework/dialog.h"

#include "base/checks.h"
#include "framework/win_app.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_parent(parent) {}

BOOL CDialog::InitModalIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent) {
  if (!dialogTemplate) return FALSE;
  m_template = dialogTemplate;
  m_parent = parent;
  return TRUE;
}

INT_PTR CDialog::DoModal() {
  ZARVIK_CHECK(!m_hWnd && "the dialog is running already");
  ZARVIK_CHECK((m_template || m_templateId) && "the dialog has no template");
  if (m_hWnd || (!m_template && !m_templateId)) return -1;
  HWND owner = m_parent ? m_parent->GetSafeHwnd() : ::GetActiveWindow();
  // A child window cannot own a dialog: its top-level window does.
  while (owner && (::GetWindowLongW(owner, GWL_STYLE) & WS_CHILD)) owner = ::GetParent(owner);
  m_bEnded = false;
  m_nResult = -1;
  const LPARAM self = reinterpret_cast<LPARAM>(this);
  const HWND window =
      m_template
          ? ::CreateDialogIndirectParamW(AfxGetInstanceHandle(), m_template, owner, &DialogProcedure, self)
          : ::CreateDialogParamW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(m_templateId), owner, &DialogProcedure, self);
  if (!window) return -1;
  return RunModalLoop(owner);
}

INT_PTR CDialog::RunModalLoop(HWND owner) {
  const HWND window = m_hWnd;
  const bool disabledOwner = owner && ::IsWindowEnabled(owner) && !::EnableWindow(owner, FALSE);
  // Like the platform's own modal loop, the dialog shows itself when its
  // queue first runs empty, after what its initialisation posted; one that
  // its initialisation maximized stays maximized.
  bool shown = false;
  MSG msg;
  while (!m_bEnded && ::IsWindow(window)) {
    if (!shown && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      ::ShowWindow(window, ::IsZoomed(window) ? SW_SHOW : SW_SHOWNORMAL);
      shown = true;
      continue;
    }
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {  // WM_QUIT: leave it for the loop outside
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) break;
    if (!AfxPreTranslateMessage(&msg, window)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  // The owner takes the activation back before the dialog goes.
  if (disabledOwner) ::EnableWindow(owner, TRUE);
  if (owner && ::GetActiveWindow() == window) ::SetActiveWindow(owner);
  if (::IsWindow(window)) ::DestroyWindow(window);
  return m_nResult;
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) { return ::IsDialogMessageW(m_hWnd, pMsg); }

// The dialog manager's side. On WM_INITDIALOG (whose lParam is the object)
// the object is attached, so that from then on the window's messages pass
// through the object's message map first; what the map leaves reaches the
// dialog manager and then this procedure, which does nothing more.
// A dialog that did not place itself, by its template's style or in
// OnInitDialog, opens centred over its owner.
INT_PTR CALLBACK CDialog::DialogProcedure(HWND window, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  CDialog* dialog = reinterpret_cast<CDialog*>(lParam);
  if (!dialog || (dialog->m_hWnd != window && !dialog->SubclassWindow(window))) return TRUE;
  RECT before{};
  ::GetWindowRect(window, &before);
  const BOOL result = dialog->OnInitDialog();
  RECT after{};
  const bool placed = (::GetWindowLongW(window, GWL_STYLE) & (DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN)) != 0;
  if (!placed && ::GetWindowRect(window, &after) && ::EqualRect(&before, &after) && dialog->m_hWnd == window) {
    dialog->CenterWindow();
  }
  return result;
}

// Like the platform's, it hides the dialog at once; the loop ends when
// the handler that called it has returned.
void CDialog::EndDialog(int result) {
  m_nResult = result;
  m_bEnded = true;
  if (m_hWnd) ::EndDialog(m_hWnd, result);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange exchange(this, saveAndValidate);
  DoDataExchange(&exchange);
  return TRUE;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  if (control.m_hWnd || !pDX || !pDX->m_pDlgWnd) return;
  control.SubclassWindow(::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, id));
}

#include "framework/dialog.h"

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
  if (m_hWnd || (!m_template && !m_templateId)) return -1;
  const HWND owner = m_parent ? m_parent->GetSafeHwnd() : ::GetActiveWindow();
  const LPARAM self = reinterpret_cast<LPARAM>(this);
  if (m_template) return ::DialogBoxIndirectParamW(AfxGetInstanceHandle(), m_template, owner, &DialogProcedure, self);
  return ::DialogBoxParamW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(m_templateId), owner, &DialogProcedure, self);
}

// The dialog manager's side. On WM_INITDIALOG (whose lParam is the object)
// the object is attached, so that from then on the window's messages pass
// through the object's message map first; what the map leaves reaches the
// dialog manager and then this procedure, which does nothing more.
INT_PTR CALLBACK CDialog::DialogProcedure(HWND window, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  CDialog* dialog = reinterpret_cast<CDialog*>(lParam);
  if (!dialog || (dialog->m_hWnd != window && !dialog->SubclassWindow(window))) return TRUE;
  return dialog->OnInitDialog();
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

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

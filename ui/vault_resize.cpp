// The main window's size: its parts follow it (vault_layout.h), and an open
// cell editor stays over its cell.
#include "ui/vault_dlg.h"

LRESULT CVaultDlg::OnSizeWindow(WPARAM type, LPARAM size) {
  if (type == SIZE_MINIMIZED) return 0;
  m_layout.Apply(m_hWnd, LOWORD(size), HIWORD(size));
  m_editName.FollowCell();
  m_editUserName.FollowCell();
  m_editPassword.FollowCell();
  return 0;
}

LRESULT CVaultDlg::OnGetMinMaxInfo(WPARAM, LPARAM info) {
  const SIZE minimum = m_layout.MinimumSize();
  MINMAXINFO* limits = reinterpret_cast<MINMAXINFO*>(info);
  if (minimum.cx > 0) limits->ptMinTrackSize = {minimum.cx, minimum.cy};
  return 0;
}

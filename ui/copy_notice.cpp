#include "ui/copy_notice.h"

#include "store/password_store.h"
#include "ui/clipboard_guard.h"
#include "ui/ui_texts.h"

#include <algorithm>
#include <utility>

namespace {

constexpr UINT_PTR kTickTimer = 1;
constexpr DWORD kSecond = 1000;
// The shortest wait for the next tick, so that a second just over is not
// waited for in a busy loop.
constexpr UINT kShortestTick = 10;

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// The name as the line quotes it: whole, or cut with "…" (never within a
// character outside the BMP).
CString NoticeName(const CString& name) {
  if (name.GetLength() <= kMaxNoticeNameLength) return name;
  int length = kMaxNoticeNameLength - 1;
  if (IsHighSurrogate(name[length - 1])) --length;
  return name.Left(length) + L'…';
}

}  // namespace

BEGIN_MESSAGE_MAP(CCopyNotice, CWnd)
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_CLIPBOARDUPDATE, &CCopyNotice::OnClipboardUpdate)
END_MESSAGE_MAP()

BOOL CCopyNotice::Create(CWnd* parent, UINT id, std::function<void()> onShowOrHide) {
  if (!CreateChild(L"STATIC", WS_CHILD | SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, CRect(0, 0, 0, 0), parent, id)) {
    return FALSE;
  }
  m_onShowOrHide = std::move(onShowOrHide);
  SendMessage(WM_SETFONT, parent->SendMessage(WM_GETFONT), FALSE);
  // Last in the z-order, so the tab order of the window's controls stays.
  ::SetWindowPos(m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Something else copied makes the line go at once, not at the next tick.
  ::AddClipboardFormatListener(m_hWnd);
  return TRUE;
}

bool CCopyNotice::IsShown() const { return m_hWnd && (GetStyle() & WS_VISIBLE) != 0; }

void CCopyNotice::Show(const CString& name, int field) {
  if (!m_hWnd) return;
  m_name = NoticeName(name);
  m_field = field;
  Refresh();
  if (m_field < 0 || IsShown()) return;
  ShowWindow(SW_SHOWNA);
  if (m_onShowOrHide) m_onShowOrHide();
}

void CCopyNotice::Refresh() {
  const DWORD left = SecretClipboardMillisecondsLeft();
  if (left == 0) {
    Hide();
    return;
  }
  const DWORD seconds = (left + kSecond - 1) / kSecond;
  CString text;
  text.Format(m_field == kFieldUserName ? kCopiedUserNameNotice : kCopiedPasswordNotice, m_name.GetString(),
              static_cast<int>(seconds));
  SetWindowText(text);
  // The next tick when the second shown is over.
  SetTimer(kTickTimer, std::max<UINT>(kShortestTick, left - (seconds - 1) * kSecond));
}

void CCopyNotice::Hide() {
  KillTimer(kTickTimer);
  m_field = -1;
  m_name.Empty();
  if (!IsShown()) return;
  ShowWindow(SW_HIDE);
  SetWindowText(L"");
  if (m_onShowOrHide) m_onShowOrHide();
}

void CCopyNotice::OnTimer(UINT_PTR id) {
  if (id == kTickTimer && m_field >= 0) {
    Refresh();
  } else {
    KillTimer(id);
  }
}

LRESULT CCopyNotice::OnClipboardUpdate(WPARAM, LPARAM) {
  if (m_field >= 0) Refresh();
  return 0;
}

void CCopyNotice::OnDestroy() {
  ::RemoveClipboardFormatListener(m_hWnd);
  KillTimer(kTickTimer);
  m_onShowOrHide = nullptr;
  Default();
}

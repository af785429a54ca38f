#include "framework/wnd.h"

#include "base/checks.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Attached windows and their objects.
std::unordered_map<HWND, CWnd*>& HandleMap() {
  static std::unordered_map<HWND, CWnd*> map;
  return map;
}

CWnd* FromAttachedHandle(HWND window) {
  const auto& map = HandleMap();
  const auto found = map.find(window);
  return found == map.end() ? nullptr : found->second;
}

}  // namespace

// --- CCmdTarget (message maps) ---

const CMessageMap* CCmdTarget::GetThisMessageMap() {
  static const CMessageMapEntry entries[] = {{0, 0, 0, nullptr}};
  static const CMessageMap map = {nullptr, entries};
  return &map;
}

const CMessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const CMessageMapEntry* CCmdTarget::FindMessageEntry(UINT message, WPARAM wParam, LPARAM lParam) const {
  UINT code = 0;
  UINT id = 0;
  if (message == WM_COMMAND) {
    code = HIWORD(wParam);
    id = LOWORD(wParam);
  } else if (message == WM_NOTIFY) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header) return nullptr;
    code = header->code;
    id = static_cast<UINT>(header->idFrom);
  }
  const bool keyed = message == WM_COMMAND || message == WM_NOTIFY;
  for (const CMessageMap* map = GetMessageMap(); map; map = map->getBaseMap ? map->getBaseMap() : nullptr) {
    for (const CMessageMapEntry* entry = map->entries; entry->handler; ++entry) {
      if (entry->message == message && (!keyed || (entry->code == code && entry->id == id))) return entry;
    }
  }
  return nullptr;
}

// --- CWnd ---

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

LRESULT CALLBACK ZarvikWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = FromAttachedHandle(window);
  if (!wnd) return ::DefWindowProcW(window, message, wParam, lParam);
  const MSG outer = wnd->m_currentMessage;
  wnd->m_currentMessage = MSG{window, message, wParam, lParam, 0, {0, 0}};
  const LRESULT result = wnd->WindowProc(message, wParam, lParam);
  wnd->m_currentMessage = outer;
  if (message == WM_NCDESTROY) wnd->UnsubclassWindow();  // the window is gone: the object is free again
  return result;
}

CWnd::~CWnd() {
  if (m_hWnd && FromAttachedHandle(m_hWnd) == this) UnsubclassWindow();
  m_fontView.Detach();
}

CWnd* CWnd::GetDlgItem(int id) const {
  const HWND child = ::GetDlgItem(m_hWnd, id);
  if (!child) return nullptr;
  if (CWnd* attached = FromAttachedHandle(child)) return attached;
  for (const auto& wrapper : m_childWrappers) {
    if (wrapper->m_hWnd == child) return wrapper.get();
  }
  m_childWrappers.push_back(std::make_unique<CWnd>());
  m_childWrappers.back()->m_hWnd = child;
  return m_childWrappers.back().get();
}

void CWnd::GetWindowText(CString& text) const {
  const int length = ::GetWindowTextLengthW(m_hWnd);
  wchar_t* buffer = text.GetBuffer(length);
  const int copied = ::GetWindowTextW(m_hWnd, buffer, length + 1);
  text.ReleaseBuffer(copied);
}

CFont* CWnd::GetFont() const {
  const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
  m_fontView.Detach();
  if (!font) return nullptr;
  m_fontView.Attach(font);
  return &m_fontView;
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
  ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), MAKELPARAM(redraw, 0));
}

BOOL CWnd::SubclassWindow(HWND window) {
  ZARVIK_CHECK(!m_hWnd && "the object is attached to a window already");
  ZARVIK_CHECK(!FromAttachedHandle(window) && "the window is attached to an object already");
  if (m_hWnd || !::IsWindow(window) || FromAttachedHandle(window)) return FALSE;
  m_hWnd = window;
  PreSubclassWindow();
  HandleMap()[window] = this;
  m_previousProcedure = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ZarvikWindowProcedure)));
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  return parent && SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
  const HWND window = m_hWnd;
  if (!window || FromAttachedHandle(window) != this) return nullptr;
  ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProcedure));
  Detach();
  return window;
}

void CWnd::Detach() {
  HandleMap().erase(m_hWnd);
  m_hWnd = nullptr;
  m_previousProcedure = nullptr;
  m_childWrappers.clear();
}

LRESULT CWnd::Default() {
  return DefWindowProc(m_currentMessage.message, m_currentMessage.wParam, m_currentMessage.lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_previousProcedure) return ::CallWindowProcW(m_previousProcedure, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const CMessageMapEntry* entry = FindMessageEntry(message, wParam, lParam);
  if (!entry) return FALSE;
  *result = entry->handler(this, wParam, lParam);
  return TRUE;
}

void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }

CWnd* CWnd::FromHandlePermanent(HWND window) { return window ? FromAttachedHandle(window) : nullptr; }

BOOL CWnd::CreateChild(const wchar_t* className, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (m_hWnd || !parent || !parent->m_hWnd) return FALSE;
  const HWND window = ::CreateWindowExW(
      0, className, L"", style | WS_CHILD, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
      parent->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
  if (!window) return FALSE;
  if (!SubclassWindow(window)) {
    ::DestroyWindow(window);
    return FALSE;
  }
  return TRUE;
}

BOOL AfxPreTranslateMessage(MSG* msg, HWND top) {
  for (HWND window = msg->hwnd; window; window = ::GetParent(window)) {
    CWnd* attached = FromAttachedHandle(window);
    if (attached && attached->PreTranslateMessage(msg)) return TRUE;
    if (window == top) break;
  }
  return FALSE;
}

namespace {

TimerHook g_timerHook = nullptr;

}  // namespace

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC timerProc) {
  if (g_timerHook) g_timerHook(m_hWnd, id, elapse);
  return ::SetTimer(m_hWnd, id, elapse, timerProc);
}

TimerHook AfxSetTimerHook(TimerHook hook) {
  TimerHook previous = g_timerHook;
  g_timerHook = hook;
  return previous;
}

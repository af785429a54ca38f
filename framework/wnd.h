// CWnd: the C++ object behind a window. While attached (by SubclassWindow,
// SubclassDlgItem, DDX_Control, or CDialog while it runs) the window's
// messages go through the object's message map first and then to the
// window's previous procedure. A CWnd does not own its window: destroying
// the object detaches it, and destroying the window detaches the object.
// Windows and their objects belong to the UI thread.
#pragma once

#include "framework/cstring.h"
#include "framework/gdi_objects.h"
#include "framework/geometry.h"
#include "framework/message_map.h"

#include <memory>
#include <vector>

class CWnd : public CCmdTarget {
 public:
  // --- construction ---
  CWnd() = default;
  ~CWnd() override;

  // --- attributes ---
  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  // The child with control id `id`: its attached object if it has one,
  // otherwise a wrapper owned by this object and valid while this window
  // lives (do not keep it). Null if there is no such child.
  CWnd* GetDlgItem(int id) const;
  void GetWindowText(CString& text) const;
  void SetWindowText(const wchar_t* text) { ::SetWindowTextW(m_hWnd, text); }
  // The window's current font, as a view valid until the next GetFont call
  // on this object (null when the window uses the system font).
  CFont* GetFont() const;
  void SetFont(CFont* font, BOOL redraw = TRUE);

  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
  // The parent window's attached object, or null.
  CWnd* GetParent() const { return FromHandlePermanent(::GetParent(m_hWnd)); }
  // The object attached to `window`, or null.
  static CWnd* FromHandlePermanent(HWND window);

  // --- operations ---
  // Creates a child window of `parent` of the window class `className` and
  // attaches this object to it. Fails if this object is already attached.
  BOOL CreateChild(const wchar_t* className, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  BOOL DestroyWindow() { return ::DestroyWindow(m_hWnd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  void MoveWindow(const RECT& rect, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
  }
  HWND SetFocus() { return ::SetFocus(m_hWnd); }
  // Centres this top-level window over its owner, or over the work area of
  // the screen when it has no owner in view, keeping it on the work area.
  void CenterWindow();
  void ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
  }
  // Starts a window timer; the timer hook, if set, sees it first.
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC timerProc = nullptr);
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

  // Attaches this object to `window`: calls PreSubclassWindow, then routes
  // the window's messages through this object. Fails if `window` is not a
  // window. Attaching an attached object, or a window that has an object
  // already, is a programming error (see base/checks.h).
  BOOL SubclassWindow(HWND window);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  // Gives the window its previous procedure back and detaches; returns the window.
  HWND UnsubclassWindow();
  // The default processing of the message being handled: the window's
  // previous procedure (the control's own, or the dialog manager's), or
  // DefWindowProc.
  LRESULT Default();

  // --- overridables ---
  // Called just before the object is attached to a window (m_hWnd is set).
  virtual void PreSubclassWindow() {}
  // Sees a message of the modal loop before it is dispatched; TRUE consumes
  // it. Reached for the message's window and each ancestor up to the dialog.
  virtual BOOL PreTranslateMessage(MSG*) { return FALSE; }

 protected:
  // Every message of an attached window: the message map, else DefWindowProc().
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The window's previous procedure for this message.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Runs the handler bound by the message map; FALSE if there is none.
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

  // Handlers reached through ON_WM_* entries; each does Default().
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnDestroy();
  afx_msg void OnMouseLeave();
  afx_msg void OnKillFocus(CWnd* newWnd);
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  friend LRESULT CALLBACK ZarvikWindowProcedure(HWND, UINT, WPARAM, LPARAM);
  void Detach();

  WNDPROC m_previousProcedure = nullptr;
  MSG m_currentMessage{};
  mutable CFont m_fontView;
  mutable std::vector<std::unique_ptr<CWnd>> m_childWrappers;
};

// With a hook set (for tests), every CWnd::SetTimer is reported to it before
// the timer starts. Returns the previous hook; null removes the hook.
using TimerHook = void (*)(HWND window, UINT_PTR id, UINT elapse);
TimerHook AfxSetTimerHook(TimerHook hook);

// The modal loop's pre-translation of `msg`: PreTranslateMessage of the
// attached objects from the message's window up through its ancestors, the
// last one being `top`; TRUE as soon as one consumes the message.
BOOL AfxPreTranslateMessage(MSG* msg, HWND top);

// The window procedure of every attached window.
LRESULT CALLBACK ZarvikWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

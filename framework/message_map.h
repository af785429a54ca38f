// Message maps: per-class tables that bind window messages, commands and
// notifications to member handlers with typed arguments. A class declares
// DECLARE_MESSAGE_MAP() and defines its table between
// BEGIN_MESSAGE_MAP(Class, BaseClass) and END_MESSAGE_MAP(). Lookup searches
// the object's own class first, then each base class; a message no table
// binds gets the window's default processing.
//
// Handlers name members as &Class::Member. Each macro's comment gives the
// handler's signature.
#pragma once

#include <windows.h>

#include "framework/geometry.h"

class CCmdTarget;

// One binding. `message` is matched alone, except for WM_COMMAND (notification
// code and control id from wParam) and WM_NOTIFY (code and idFrom from the NMHDR).
struct CMessageMapEntry {
  UINT message;
  UINT code;
  UINT id;
  LRESULT (*handler)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);  // null ends a table
};

struct CMessageMap {
  const CMessageMap* (*getBaseMap)();  // null for the root
  const CMessageMapEntry* entries;
};

// The signed client coordinates packed in a mouse message's lParam.
inline CPoint ZarvikPointFromLParam(LPARAM lParam) {
  return CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
}

// Marks message handlers in class declarations; no effect.
#define afx_msg

// The root of every class that has a message map. Owns nothing.
class CCmdTarget {
 public:
  // --- construction ---
  CCmdTarget() = default;
  virtual ~CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;

  // --- operations ---
  // The entry bound to this message by the object's class chain, or null.
  const CMessageMapEntry* FindMessageEntry(UINT message, WPARAM wParam, LPARAM lParam) const;

 protected:
  static const CMessageMap* GetThisMessageMap();
  virtual const CMessageMap* GetMessageMap() const;
};

#define DECLARE_MESSAGE_MAP()                      \
 protected:                                        \
  static const ::CMessageMap* GetThisMessageMap(); \
  const ::CMessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                         \
  const ::CMessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const ::CMessageMap* theClass::GetThisMessageMap() {                                 \
    using ThisClass [[maybe_unused]] = theClass;                                       \
    using TheBaseClass = baseClass;                                                    \
    static const ::CMessageMapEntry entries[] = {
#define END_MESSAGE_MAP()                                                       \
  { 0, 0, 0, nullptr }                                                          \
  }                                                                             \
  ;                                                                             \
  static const ::CMessageMap map = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                                  \
  }

// Entry for `message`, running `body` with `self` (ThisClass*), `wParam`, `lParam`.
#define ZARVIK_MAP_ENTRY(message, code, id, body)                              \
  {static_cast<UINT>(message), static_cast<UINT>(code), static_cast<UINT>(id), \
   [](::CCmdTarget* target, WPARAM wParam, LPARAM lParam) -> LRESULT {         \
     ThisClass* self = static_cast<ThisClass*>(target);                        \
     (void)self;                                                               \
     (void)wParam;                                                             \
     (void)lParam;                                                             \
     body                                                                      \
   }},

// void OnTimer(UINT_PTR nIDEvent)
#define ON_WM_TIMER() ZARVIK_MAP_ENTRY(WM_TIMER, 0, 0, self->OnTimer(static_cast<UINT_PTR>(wParam)); return 0;)

// void OnPaint()
#define ON_WM_PAINT() ZARVIK_MAP_ENTRY(WM_PAINT, 0, 0, self->OnPaint(); return 0;)

// void OnLButtonDown(UINT nFlags, CPoint point)
#define ON_WM_LBUTTONDOWN()                                                                         \
  ZARVIK_MAP_ENTRY(WM_LBUTTONDOWN, 0, 0,                                                            \
                   self->OnLButtonDown(static_cast<UINT>(wParam), ::ZarvikPointFromLParam(lParam)); \
                   return 0;)

// void OnMouseMove(UINT nFlags, CPoint point)
#define ON_WM_MOUSEMOVE()                                                                                             \
  ZARVIK_MAP_ENTRY(WM_MOUSEMOVE, 0, 0, self->OnMouseMove(static_cast<UINT>(wParam), ::ZarvikPointFromLParam(lParam)); \
                   return 0;)

// void OnDestroy()
#define ON_WM_DESTROY() ZARVIK_MAP_ENTRY(WM_DESTROY, 0, 0, self->OnDestroy(); return 0;)

// void OnMouseLeave() - the mouse left the window after TrackMouseEvent(TME_LEAVE)
#define ON_WM_MOUSELEAVE() ZARVIK_MAP_ENTRY(WM_MOUSELEAVE, 0, 0, self->OnMouseLeave(); return 0;)

// void OnKillFocus(CWnd* pNewWnd) - pNewWnd is the attached object of the window gaining focus, or null
#define ON_WM_KILLFOCUS()                                                                                              \
  ZARVIK_MAP_ENTRY(WM_KILLFOCUS, 0, 0, self->OnKillFocus(::CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam))); \
                   return 0;)

// void OnSysCommand(UINT nID, LPARAM lParam)
#define ON_WM_SYSCOMMAND() \
  ZARVIK_MAP_ENTRY(WM_SYSCOMMAND, 0, 0, self->OnSysCommand(static_cast<UINT>(wParam), lParam); return 0;)

// HCURSOR OnQueryDragIcon()
#define ON_WM_QUERYDRAGICON() \
  ZARVIK_MAP_ENTRY(WM_QUERYDRAGICON, 0, 0, return reinterpret_cast<LRESULT>(self->OnQueryDragIcon());)

// void memberFxn() - EN_CHANGE from edit control `id`
#define ON_EN_CHANGE(id, memberFxn) ZARVIK_MAP_ENTRY(WM_COMMAND, EN_CHANGE, id, (self->*(memberFxn))(); return 0;)

// LRESULT memberFxn(WPARAM wParam, LPARAM lParam) - any message, e.g. a
// private WM_APP + n; the handler's result is the message's.
#define ON_MESSAGE(message, memberFxn) ZARVIK_MAP_ENTRY(message, 0, 0, return (self->*(memberFxn))(wParam, lParam);)

// void memberFxn() - WM_COMMAND with notification code 0 (menu, button click, Enter/Esc) from `id`
#define ON_COMMAND(id, memberFxn) ZARVIK_MAP_ENTRY(WM_COMMAND, 0, id, (self->*(memberFxn))(); return 0;)

// void memberFxn() - BN_CLICKED from button `id`
#define ON_BN_CLICKED(id, memberFxn) ZARVIK_MAP_ENTRY(WM_COMMAND, BN_CLICKED, id, (self->*(memberFxn))(); return 0;)

// void memberFxn(NMHDR* pNMHDR, LRESULT* pResult) - WM_NOTIFY `code` from control
// `id`; *pResult (0 unless the handler sets it) is the message's result.
#define ON_NOTIFY(code, id, memberFxn)                      \
  ZARVIK_MAP_ENTRY(WM_NOTIFY, code, id, LRESULT result = 0; \
                   (self->*(memberFxn))(reinterpret_cast<NMHDR*>(lParam), &result); return result;)

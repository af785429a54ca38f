// An action run once, from whatever message loop runs on this thread, as
// soon as a condition holds (checked on a thread timer every 10 ms). A
// condition that does not hold within the dialog driver's patience gives
// the test up (DialogDriver::GiveUp).
#pragma once

#include "ui/dialog_driver.h"

#include <functional>
#include <utility>

#include <windows.h>

class WhenReady {
 public:
  WhenReady(std::function<bool()> ready, std::function<void()> action) {
    s_ready = std::move(ready);
    s_action = std::move(action);
    s_since = ::GetTickCount();
    m_timer = ::SetTimer(nullptr, 0, 10, Check);
  }
  ~WhenReady() {
    ::KillTimer(nullptr, m_timer);
    s_ready = nullptr;
    s_action = nullptr;
  }
  WhenReady(const WhenReady&) = delete;
  WhenReady& operator=(const WhenReady&) = delete;

 private:
  static void CALLBACK Check(HWND, UINT, UINT_PTR, DWORD) {
    if (!s_ready) return;
    if (!s_ready()) {
      if (::GetTickCount() - s_since <= DialogDriver::kPatienceMilliseconds) return;
      s_ready = nullptr;
      DialogDriver::GiveUp("a condition");
      return;
    }
    s_ready = nullptr;
    s_action();
  }
  static inline std::function<bool()> s_ready;
  static inline std::function<void()> s_action;
  static inline DWORD s_since = 0;
  UINT_PTR m_timer;
};

// A value of the program's settings (under HKCU\Software\zarvik) that a test
// sets or removes: the user's own value comes back when the test is done.
#pragma once

#include "ui/user_settings.h"

#include <gtest/gtest.h>
#include <windows.h>

class KeptSetting {
 public:
  // The value is removed for the test.
  explicit KeptSetting(const wchar_t* name) : name_(name) {
    had_ = ::RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name_, RRF_RT_ANY, &type_, old_, &size_) == ERROR_SUCCESS;
    Remove();
  }
  // The value is the DWORD `value` for the test.
  KeptSetting(const wchar_t* name, DWORD value) : KeptSetting(name) { Set(REG_DWORD, &value, sizeof value); }
  ~KeptSetting() {
    if (had_) {
      ::RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, name_, type_, old_, size_);
    } else {
      Remove();
    }
  }
  KeptSetting(const KeptSetting&) = delete;
  KeptSetting& operator=(const KeptSetting&) = delete;

  void Set(DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, name_, type, data, size));
  }
  void Remove() { ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kSettingsKey, name_); }

 private:
  const wchar_t* name_;
  bool had_ = false;
  DWORD type_ = 0;
  BYTE old_[64] = {};
  DWORD size_ = sizeof old_;
};

/*
 * Stores and restores each choice as a registry value of its own, so one bad value costs only its
 * own default and the others still count. Reading works by overwriting a default-built
 * GeneratorChoices with what passes its range check. Saving reports no failure: the choices are
 * then simply not kept.
 */
#include "ui/generator_settings.h"

#include "ui/user_settings.h"

namespace {

// The DWORD `name`, when it is one and lies within first .. last.
bool ReadValue(const wchar_t* name, DWORD first, DWORD last, DWORD& value) {
  DWORD read = 0;
  DWORD size = sizeof read;
  // The RRF_RT_REG_DWORD filter makes the call fail for a value of another type.
  if (::RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_DWORD, nullptr, &read, &size) != ERROR_SUCCESS ||
      read < first || read > last) {
    return false;
  }
  // Set only on success, so a caller never picks up a rejected number.
  value = read;
  return true;
}

}  // namespace

GeneratorChoices ReadGeneratorChoices() {
  GeneratorChoices choices;
  DWORD value = 0;
  // The range check comes before the cast, which would take any number as a mode.
  if (ReadValue(kGeneratorModeValue, 0, 1, value)) choices.mode = static_cast<GeneratorMode>(value);
  if (ReadValue(kGeneratorLengthValue, kMinGeneratedLength, kMaxGeneratedLength, value)) {
    choices.length = static_cast<int>(value);
  }
  // Starts at 1 because 0 would mean no class at all; with four classes the top is 2^4 - 1 = 15.
  if (ReadValue(kGeneratorClassesValue, 1, (1u << kPasswordClassCount) - 1, value)) choices.classes = value;
  if (ReadValue(kGeneratorLookAlikesValue, 0, 1, value)) choices.leaveOutLookAlikes = value != 0;
  if (ReadValue(kGeneratorWordsValue, kMinPassphraseWords, kMaxPassphraseWords, value)) {
    choices.words = static_cast<int>(value);
  }
  if (ReadValue(kGeneratorSeparatorValue, 0, kPassphraseSeparatorCount - 1, value)) {
    choices.separator = static_cast<int>(value);
  }
  return choices;
}

void SaveGeneratorChoices(const GeneratorChoices& choices) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  const struct {
    const wchar_t* name;
    DWORD value;
  } values[] = {
      {kGeneratorModeValue, static_cast<DWORD>(choices.mode)},
      {kGeneratorLengthValue, static_cast<DWORD>(choices.length)},
      {kGeneratorClassesValue, choices.classes},
      {kGeneratorLookAlikesValue, choices.leaveOutLookAlikes ? 1u : 0u},
      {kGeneratorWordsValue, static_cast<DWORD>(choices.words)},
      {kGeneratorSeparatorValue, static_cast<DWORD>(choices.separator)},
  };
  // The values are written one by one: if one write fails, its older value stays beside the new
  // ones.
  for (const auto& v : values) {
    ::RegSetValueExW(key, v.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v.value), sizeof v.value);
  }
  ::RegCloseKey(key);
}

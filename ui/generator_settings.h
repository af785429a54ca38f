// The password generator's choices, kept for the next time under
// HKEY_CURRENT_USER\<kSettingsKey> as DWORD values. A value that is missing,
// of another type or out of its range gives way to its default.
#pragma once

#include "ui/password_generator.h"

constexpr const wchar_t* kGeneratorModeValue = L"GeneratorMode";                // 0 characters, 1 passphrase
constexpr const wchar_t* kGeneratorLengthValue = L"GeneratorLength";            // 8 .. 64
constexpr const wchar_t* kGeneratorClassesValue = L"GeneratorClasses";          // bits 0-3: A-Z, a-z, 0-9, symbols
constexpr const wchar_t* kGeneratorLookAlikesValue = L"GeneratorNoLookAlikes";  // 0 or 1
constexpr const wchar_t* kGeneratorWordsValue = L"GeneratorWords";              // 4 .. 8
constexpr const wchar_t* kGeneratorSeparatorValue = L"GeneratorSeparator";      // 0 '-', 1 '_', 2 '.', 3 blank

GeneratorChoices ReadGeneratorChoices();
void SaveGeneratorChoices(const GeneratorChoices& choices);

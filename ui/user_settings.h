// The program's per-user settings: values under HKEY_CURRENT_USER\<kSettingsKey>.
#pragma once

constexpr const wchar_t* kSettingsKey = L"Software\\zarvik";

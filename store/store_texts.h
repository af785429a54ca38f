// The one text the store shows itself: every other outcome of its operations
// goes back to its callers, which word it (ui/ui_texts.h).
#pragma once

// The engine could not open the password file: the program ends.
constexpr const wchar_t* kOpenDatabaseFailedMessage = L"打开数据库出错";

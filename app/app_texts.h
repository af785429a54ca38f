// Every text that start-up shows itself, before any window of the program's
// is open. The windows' and dialogs' own texts are in ui/ui_texts.h.
#pragma once

// The registry names no application-data folder: there is nowhere to keep
// the password file.
constexpr const wchar_t* kNoDataFolderMessage = L"找不到应用程序数据文件夹，程序无法保存密码记录。";

// Said by a start whose folder a copy holds that it cannot reach.
constexpr const wchar_t* kRunningWithOtherRightsMessage =
    L"程序已经以另一种用户权限（例如以管理员身份）为这个数据文件夹运行着，这次启动不能把它的窗口调到前面。\n\n"
    L"请切换到那个窗口，或者关闭它以后再启动。";

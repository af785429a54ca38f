#include "ui/unfinished_exports.h"

#include "base/wide_text.h"
#include "framework/message_box.h"
#include "store/csv_export.h"
#include "store/text_convert.h"
#include "ui/read_failure.h"
#include "ui/ui_texts.h"
#include "ui/user_settings.h"

#include <windows.h>

#include <algorithm>

namespace {

std::vector<std::string> ReadNoted() {
  std::vector<std::string> paths;
  DWORD size = 0;
  if (::RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kUnfinishedExportsValue, RRF_RT_REG_MULTI_SZ, nullptr, nullptr,
                     &size) != ERROR_SUCCESS) {
    return paths;
  }
  std::vector<wchar_t> text(size / sizeof(wchar_t) + 2, L'\0');
  size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (::RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kUnfinishedExportsValue, RRF_RT_REG_MULTI_SZ, nullptr,
                     text.data(), &size) != ERROR_SUCCESS) {
    return paths;
  }
  for (const wchar_t* path = text.data(); *path; path += wcslen(path) + 1) paths.push_back(WideToUtf8(CString(path)));
  return paths;
}

bool WriteNoted(const std::vector<std::string>& paths) {
  if (paths.empty()) {
    const LSTATUS status = ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kUnfinishedExportsValue);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }
  std::wstring text;
  for (const std::string& path : paths) {
    text += WidePath(path);
    text += L'\0';
  }
  text += L'\0';
  return ::RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kUnfinishedExportsValue, REG_MULTI_SZ, text.data(),
                           static_cast<DWORD>(text.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// An export's file is made only once it is noted: a note that cannot be
// written would leave nothing to find.
bool Note(const std::string& path) {
  std::vector<std::string> paths = ReadNoted();
  if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
  return WriteNoted(paths);
}

void Forget(const std::string& path) {
  std::vector<std::string> paths = ReadNoted();
  paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
  WriteNoted(paths);
}

}  // namespace

const UnfinishedFileNotes& UnfinishedExportNotes() {
  static const UnfinishedFileNotes notes{Note, Forget};
  return notes;
}

std::vector<std::string> EraseUnfinishedExports() {
  std::vector<std::string> left;
  for (const std::string& path : ReadNoted()) {
    if (NameTaken(path) && IsUnfinishedExport(path) && !EraseFile(path)) {
      left.push_back(path);
      continue;
    }
    Forget(path);
  }
  return left;
}

void EraseUnfinishedExportsAndTell() {
  for (const std::string& path : EraseUnfinishedExports()) {
    CString text;
    text.Format(kUnfinishedExportLeftMessage,
                AsWindowsPath(Utf8ToWide(path.data(), static_cast<int>(path.size()))).GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  }
}

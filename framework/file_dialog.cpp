#include "framework/file_dialog.h"

#include <commdlg.h>

#include <vector>

namespace {

FileDialogHook g_fileDialogHook = nullptr;

// The dialog's filter: the request's '|' separators as NULs, and a second
// NUL at its end.
std::vector<wchar_t> FilterOf(const CString& filter) {
  std::vector<wchar_t> out;
  for (int i = 0; i < filter.GetLength(); ++i) out.push_back(filter[i] == L'|' ? L'\0' : filter[i]);
  out.push_back(L'\0');
  out.push_back(L'\0');
  return out;
}

}  // namespace

BOOL AfxGetFileName(const FileDialogRequest& request, CString& path) {
  if (g_fileDialogHook != nullptr) {
    const bool disabled = request.owner && ::IsWindowEnabled(request.owner);
    if (disabled) ::EnableWindow(request.owner, FALSE);
    const BOOL chosen = g_fileDialogHook(request, path);
    if (disabled) ::EnableWindow(request.owner, TRUE);
    return chosen;
  }
  const std::vector<wchar_t> filter = FilterOf(request.filter);
  // Room for a long path: the dialog fails rather than cut one.
  std::vector<wchar_t> file(32768, L'\0');
  const int start = request.fileName.GetLength() < 32767 ? request.fileName.GetLength() : 32767;
  for (int i = 0; i < start; ++i) file[i] = request.fileName[i];

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = request.owner;
  ofn.lpstrFilter = filter.data();
  ofn.nFilterIndex = 1;
  ofn.lpstrTitle = request.title.IsEmpty() ? nullptr : request.title.GetString();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrDefExt = request.extension.IsEmpty() ? nullptr : request.extension.GetString();
  ofn.Flags = request.flags;
  const BOOL chosen = request.save ? ::GetSaveFileNameW(&ofn) : ::GetOpenFileNameW(&ofn);
  if (chosen) path = file.data();
  return chosen;
}

FileDialogHook AfxSetFileDialogHook(FileDialogHook hook) {
  const FileDialogHook previous = g_fileDialogHook;
  g_fileDialogHook = hook;
  return previous;
}

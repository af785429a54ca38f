#include "app/vault_app.h"

#include "app/app_texts.h"
#include "app/running_copy.h"
#include "codec/wiping_allocator.h"
#include "framework/message_box.h"
#include "store/vault_globals.h"
#include "ui/login_dlg.h"
#include "ui/set_password_dlg.h"
#include "ui/unfinished_exports.h"
#include "ui/vault_dlg.h"
#include "ui/window_placement.h"

#include <io.h>
#include <shlobj.h>

#include <direct.h>

CVaultApp theApp;

// The framework's command id for a help request.
constexpr UINT ID_HELP = 57670;

BEGIN_MESSAGE_MAP(CVaultApp, CWinApp)
  ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CVaultApp::CVaultApp() {}

namespace {

constexpr DWORD kAppDataBufferBytes = 1024;

CString ReadRegistryAppData() {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return CString();
  }
  wchar_t buffer[kAppDataBufferBytes / sizeof(wchar_t)] = {};
  DWORD type = 0;
  DWORD size = sizeof buffer;
  const LSTATUS status = ::RegQueryValueExW(key, L"AppData", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  ::RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return CString();
  // The value need not end in a NUL; one that fills the buffer does not fit.
  const DWORD units = size / sizeof(wchar_t);
  if (units >= _countof(buffer) && buffer[_countof(buffer) - 1] != L'\0') return CString();
  return CString(buffer, static_cast<int>(wcsnlen(buffer, units)));
}

CString KnownAppDataFolder() {
  PWSTR path = nullptr;
  CString folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path))) folder = path;
  ::CoTaskMemFree(path);
  return folder;
}

}  // namespace

CString FindAppDataFolder() {
  CString folder = ReadRegistryAppData();
  return folder.IsEmpty() ? KnownAppDataFolder() : folder;
}

BOOL CVaultApp::InitInstance() {
  AfxEnableControlContainer();
  Enable3dControlsStatic();
  // Whatever the engine frees (decrypted pages, the records it read) is
  // wiped first; without it the program still works, only less tidily.
  installWipingAllocator();

  const CString appData = FindAppDataFolder();
  if (appData.IsEmpty()) {
    AfxMessageBox(kNoDataFolderMessage, MB_OK);
    return FALSE;
  }
  g_strDataFolder = appData + L"/zarvik";
  // A copy already running for this folder is brought forward instead: a
  // second window on the same file would not see the first one's changes.
  CDataFolderClaim claim;
  if (!ClaimDataFolder(claim, g_strDataFolder)) return FALSE;
  if (_waccess(g_strDataFolder, 0) != 0) _wmkdir(g_strDataFolder);
  // An export that died on the way left every password in the clear.
  EraseUnfinishedExportsAndTell();
  g_strDbPath = g_strDataFolder + L"/mydb.dat";

  if (_waccess(g_strDbPath, 0) != 0) {
    CSetPasswordDlg dialog;
    if (dialog.DoModal() != IDOK) return FALSE;
  } else {
    CLoginDlg dialog;
    if (dialog.DoModal() != IDOK) return FALSE;
  }

  CVaultDlg vault;
  vault.KeepPlacementIn(kSettingsKey);
  m_pMainWnd = &vault;
  vault.DoModal();
  m_pMainWnd = nullptr;
  return FALSE;
}

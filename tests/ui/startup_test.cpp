// Start-up: the data folder, first start against login, and the end of the
// program, with the registry's AppData value pointed at a folder of the test.
#include "app/vault_app.h"
#include "res/resource.h"
#include "store/new_vault.h"
#include "support/vault_files.h"
#include "ui/ui_fixture.h"
#include "ui/unfinished_exports.h"
#include "ui/user_settings.h"
#include "ui/window_placement.h"
#include "zarvik_settings.h"

#include <io.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// A path under HKEY_CURRENT_USER: only the current user's setting is changed, which needs no
// administrator rights.
const wchar_t kShellFolders[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Points the AppData value at a folder for the life of the object.
class AppDataRedirect {
 public:
  // The old value is read before Set overwrites it; the other way round, the destructor would put
  // the test's folder back as the user's own.
  explicit AppDataRedirect(const CString& folder) {
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    wchar_t buffer[2048] = {};
    // The registry functions count bytes, not characters: 2048 two-byte characters make 4096.
    DWORD size = sizeof buffer;
    had_ =
        ::RegQueryValueExW(key_, L"AppData", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS;
    old_ = buffer;
    Set(folder);
  }
  // had_ tells a value that was absent from one that was empty: the first is deleted again, the
  // second written back as an empty string.
  ~AppDataRedirect() {
    if (had_) {
      Set(old_);
    } else {
      ::RegDeleteValueW(key_, L"AppData");
    }
    ::RegCloseKey(key_);
  }
  // The size counts the ending zero too: "abc" is stored as (3 + 1) * 2 = 8 bytes.
  void Set(const CString& value) {
    ::RegSetValueExW(key_, L"AppData", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
                     static_cast<DWORD>((value.GetLength() + 1) * sizeof(wchar_t)));
  }

 private:
  HKEY key_ = nullptr;
  bool had_ = false;
  CString old_;
};

// The main window that start-up runs keeps its placement in the program's
// own key: whatever stood there before a test stands there again after it.
class PlacementValueKept {
 public:
  // RegGetValueW also succeeds for a value shorter than the structure, so the size it reports is
  // compared as well before old_ counts as a whole placement.
  PlacementValueKept() {
    DWORD size = sizeof old_;
    had_ = ::RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kPlacementValue, RRF_RT_REG_BINARY, nullptr, &old_, &size) ==
               ERROR_SUCCESS &&
           size == sizeof old_;
  }
  ~PlacementValueKept() {
    if (had_) {
      ::RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kPlacementValue, REG_BINARY, &old_, sizeof old_);
    } else {
      ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kPlacementValue);
    }
  }
  // A copy's destructor would write to the registry a second time.
  PlacementValueKept(const PlacementValueKept&) = delete;
  PlacementValueKept& operator=(const PlacementValueKept&) = delete;

 private:
  bool had_ = false;
  WINDOWPLACEMENT old_{};
};

// Each test calls InitInstance with its dialogs' steps queued beforehand, because the dialogs run
// inside that call. Afterwards the members put the registry back before the base class closes the
// store.
class StartupTest : public UiTest {
 protected:
  // The initialisers still need the folder the base class put into g_strDataFolder. The body then
  // empties both globals, so that a path found in them after a start was set by that start. Only
  // Roaming is made here; the zarvik folder below it is left to start-up.
  StartupTest() : appData(g_strDataFolder + L"\\Roaming"), redirect(appData) {
    _wmkdir(appData);
    g_strDataFolder.Empty();
    g_strDbPath.Empty();
  }

  std::string DataFile() const { return dir.file("Roaming/zarvik/mydb.dat"); }
  bool DataFolderExists() const { return std::filesystem::is_directory(dir.file("Roaming/zarvik")); }

  // Declared before redirect, which is initialised from it; members are built in the order of
  // declaration.
  CString appData;
  AppDataRedirect redirect;
  PlacementValueKept placement;
};

// The first step answers the password dialog, the second the main window. InitInstance returns
// FALSE although all went well: in MFC this ends the program without entering its message loop.
TEST_F(StartupTest, FirstStartCreatesTheFolderAndTheStoreThenRunsTheMainWindow) {
  CString mainCaption;
  driver.Then(EnterPair(IDC_SET_PASSWORD, L"Kq7 vX2m Lp9", IDC_REPEAT_PASSWORD, L"Kq7 vX2m Lp9"))
      .Then(CaptionThenClose(mainCaption));
  EXPECT_FALSE(theApp.InitInstance());
  // No step left over means that both windows really appeared.
  EXPECT_EQ(0u, driver.Pending());
  EXPECT_EQ(CString(L"竹影保险箱"), mainCaption);
  EXPECT_EQ(appData + L"/zarvik", g_strDataFolder);
  EXPECT_EQ(appData + L"/zarvik/mydb.dat", g_strDbPath);
  EXPECT_TRUE(fileExists(DataFile()));
  ASSERT_NE(nullptr, g_pStore);  // the store stays open until the process ends
}

TEST_F(StartupTest, CancelledFirstStartLeavesOnlyTheFolderAndStartsFirstAgain) {
  driver.Then([&](HWND dlg) { CloseDialog(dlg); });
  EXPECT_FALSE(theApp.InitInstance());
  EXPECT_TRUE(DataFolderExists());
  EXPECT_FALSE(fileExists(DataFile()));
  EXPECT_EQ(nullptr, g_pStore);

  // The folder now exists but the data file doesn't, so the folder alone must not make the next
  // start ask for a login.
  CString caption;
  driver.Then(CaptionThenClose(caption));
  EXPECT_FALSE(theApp.InitInstance());
  EXPECT_EQ(CString(L"设置登录密码"), caption);
}

TEST_F(StartupTest, StartAfterAFirstStartWasCutOffIsAFirstStartAgain) {
  std::filesystem::create_directories(dir.file("Roaming/zarvik"));
  const std::string unfinished = UnfinishedVaultPath(DataFile());
  // Filler, not a vault: a start that tried to go on with these bytes could not end with a working
  // store.
  writeFileBytes(unfinished, Bytes(3000, 0x5a));
  writeFileBytes(unfinished + "-journal", Bytes(700, 0xa5));
  CString caption, mainCaption;
  driver
      .Then([&](HWND dlg) {
        // The caption is read before the entry, which ends the dialog. EnterPair only returns a
        // step, so it is called here with the dialog.
        caption = WindowText(dlg);
        EnterPair(IDC_SET_PASSWORD, L"Kq7 vX2m Lp9", IDC_REPEAT_PASSWORD, L"Kq7 vX2m Lp9")(dlg);
      })
      .Then(CaptionThenClose(mainCaption));
  EXPECT_FALSE(theApp.InitInstance());
  EXPECT_EQ(CString(L"设置登录密码"), caption);
  EXPECT_EQ(CString(L"竹影保险箱"), mainCaption);
  // The exact listing shows that neither the unfinished file nor its journal is left beside the
  // vault.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("Roaming/zarvik"))) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(std::vector<std::string>{"mydb.dat"}, names);
  CloseStore();  // the program ends

  // Logging in with the password just set shows that the vault is complete, not merely present
  // under its final name.
  driver
      .Then([&](HWND dlg) {
        caption = WindowText(dlg);
        SetText(dlg, IDC_LOGIN_PASSWORD, L"Kq7 vX2m Lp9");
        Click(dlg, IDOK);
      })
      .Then(CaptionThenClose(mainCaption));
  EXPECT_FALSE(theApp.InitInstance());
  EXPECT_EQ(CString(L"竹影保险箱登录"), caption);
  EXPECT_EQ(CString(L"竹影保险箱"), mainCaption);
  ASSERT_NE(nullptr, g_pStore);
}

TEST_F(StartupTest, LaterStartLogsInAndClosingTheLoginTouchesNothing) {
  std::filesystem::create_directories(dir.file("Roaming/zarvik"));
  // The constructor emptied this path and MakeVault creates its file there, so the path and the
  // folder must both stand first. MakeVault closes the store again, which is why g_pStore is null
  // until a login succeeds.
  g_strDbPath = appData + L"/zarvik/mydb.dat";
  MakeVault(L"pw", 2);
  const Bytes before = readFileBytes(DataFile());
  CString caption;
  driver.Then(CaptionThenClose(caption));
  EXPECT_FALSE(theApp.InitInstance());
  EXPECT_EQ(CString(L"竹影保险箱登录"), caption);
  EXPECT_EQ(before, readFileBytes(DataFile()));
  EXPECT_EQ(nullptr, g_pStore);

  driver
      .Then([&](HWND dlg) {
        SetText(dlg, IDC_LOGIN_PASSWORD, L"pw");
        Click(dlg, IDOK);
      })
      .Then(CaptionThenClose(caption));
  EXPECT_FALSE(theApp.InitInstance());
  EXPECT_EQ(CString(L"竹影保险箱"), caption);
  ASSERT_NE(nullptr, g_pStore);
}

// An export that died between making its unfinished file and renaming it
// left every password in the clear: the next start overwrites the file with
// zeros (a second name of the same file sees them) and removes it, before
// it asks for anything.
TEST_F(StartupTest, AStartErasesTheUnfinishedFileOfAnExportThatDied) {
  const std::string partial = dir.file("导出.csv.partial");
  const std::string content = "\xEF\xBB\xBFname,url,username,password,note\r\nbank,,alice,secret,\r\n";
  const CString wide = Utf8ToWide(partial.data(), static_cast<int>(partial.size()));
  // A hard link keeps the data reachable after the first name is removed, so the test can read
  // what the erased file held.
  const CString witness = wide + L"-witness";
  FILE* file = _wfopen(wide, L"wb");
  ASSERT_NE(nullptr, file);
  std::fwrite(content.data(), 1, content.size(), file);
  std::fclose(file);
  ASSERT_TRUE(::CreateHardLinkW(witness, wide, nullptr));
  // REG_MULTI_SZ ends each string with a zero and the list with one more. Appended as characters,
  // both are counted by size().
  std::wstring noted = std::wstring(wide.GetString()) + L'\0' + L'\0';
  ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kUnfinishedExportsValue, REG_MULTI_SZ,
                                             noted.data(), static_cast<DWORD>(noted.size() * sizeof(wchar_t))));
  bool goneBeforeTheDialog = false;
  driver.Then([&](HWND dlg) {
    // Noted while the first dialog is open; a check after InitInstance could not tell whether the
    // file went before or after the question.
    goneBeforeTheDialog = _waccess(wide, 0) != 0;
    CloseDialog(dlg);
  });
  EXPECT_FALSE(theApp.InitInstance());
  EXPECT_TRUE(goneBeforeTheDialog);
  DWORD size = 0;
  // The note itself must be gone too, so reading it has to fail.
  EXPECT_NE(ERROR_SUCCESS, ::RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kUnfinishedExportsValue, RRF_RT_ANY, nullptr,
                                          nullptr, &size));
  file = _wfopen(witness, L"rb");
  ASSERT_NE(nullptr, file);
  // Ten bytes more than the content, filled with 'x': the read count cuts the text to the file's
  // real length, so a file that was shortened, lengthened or not zeroed fails the comparison.
  std::string seen(content.size() + 10, 'x');
  seen.resize(std::fread(seen.data(), 1, seen.size(), file));
  std::fclose(file);
  EXPECT_EQ(std::string(content.size(), '\0'), seen);
  EXPECT_TRUE(DialogDriver::MessageBoxes().empty());
  ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kUnfinishedExportsValue);
}

// Calls FindAppDataFolder alone: a whole start would work in the user's real folder here.
TEST_F(StartupTest, AppDataThatDoesNotFitFallsBackToTheKnownFolder) {
  // 600 characters, well over MAX_PATH's 260. The search for "xxxx" below also rules out a result
  // that is the long value cut short.
  CString tooLong;
  for (int i = 0; i < 600; ++i) tooLong += L'x';
  redirect.Set(tooLong);
  const CString found = FindAppDataFolder();
  EXPECT_FALSE(found.IsEmpty());
  EXPECT_NE(tooLong, found);
  EXPECT_EQ(-1, found.Find(L"xxxx"));
}

}  // namespace

// The claim one running copy holds on its data folder, within one process:
// every spelling of a folder names the same claim, another folder another,
// and a claim given up (as when a copy ends) no longer blocks the next one.
// A later start never waits for the running copy's thread, claims the folder
// of a copy that ended while it looked, and names a copy it cannot reach.
#include "app/running_copy.h"
#include "app/app_texts.h"
#include "ui/dialog_driver.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr DWORD kPatienceMilliseconds = 30000;

TEST(RunningCopyTest, EverySpellingOfAFolderNamesOneSessionObject) {
  const CString name = DataFolderObjectName(L"C:\\Users\\Zhang\\AppData\\Roaming/zarvik", L"folder");
  EXPECT_EQ(0, wcsncmp(name, L"Local\\", 6)) << name.GetString();
  EXPECT_EQ(nullptr, wcschr(name.GetString() + 6, L'\\')) << name.GetString();
  for (const wchar_t* same : {L"c:/users/zhang/appdata/roaming/ZARVIK", L"C:\\USERS\\ZHANG\\APPDATA\\ROAMING\\ZARVIK\\",
                              L"C:\\Users\\Zhang\\AppData\\Roaming\\.\\zarvik"}) {
    EXPECT_EQ(name, DataFolderObjectName(same, L"folder")) << same;
  }
  for (const wchar_t* other : {L"C:\\Users\\Li\\AppData\\Roaming\\zarvik", L"C:\\Users\\Zhang\\AppData\\zarvik"}) {
    EXPECT_NE(name, DataFolderObjectName(other, L"folder")) << other;
  }
  EXPECT_NE(name, DataFolderObjectName(L"C:\\Users\\Zhang\\AppData\\Roaming\\zarvik", L"process"));
}

TEST(RunningCopyTest, AFolderIsClaimedOnceUntilTheClaimEnds) {
  const CString folder = L"C:\\zarvik-claim-test\\zarvik";
  {
    CDataFolderClaim first;
    ASSERT_EQ(FolderClaim::kClaimed, first.Claim(folder));
    CDataFolderClaim second;
    EXPECT_EQ(FolderClaim::kHeld, second.Claim(L"c:/ZARVIK-CLAIM-TEST/zarvik/"));
    CDataFolderClaim elsewhere;
    EXPECT_EQ(FolderClaim::kClaimed, elsewhere.Claim(L"C:\\zarvik-claim-test\\other"));
  }
  CDataFolderClaim next;
  EXPECT_EQ(FolderClaim::kClaimed, next.Claim(folder));
}

// ---- a busy copy ------------------------------------------------------------------

// The minimized window of a copy whose thread is busy (a long re-key, say):
// it handles no message until it is let go, then handles them until the
// window is restored.
class BusyCopyWindow {
 public:
  BusyCopyWindow()
      : m_ready(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_letGo(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    m_thread = ::CreateThread(nullptr, 0, Run, this, 0, nullptr);
    ::WaitForSingleObject(m_ready, INFINITE);
  }
  ~BusyCopyWindow() {
    ::SetEvent(m_letGo);
    ::WaitForSingleObject(m_thread, INFINITE);
    for (HANDLE handle : {m_thread, m_ready, m_letGo}) ::CloseHandle(handle);
  }
  BusyCopyWindow(const BusyCopyWindow&) = delete;
  BusyCopyWindow& operator=(const BusyCopyWindow&) = delete;

  HWND window() const { return m_window; }
  // Lets the thread go on; true once it has restored the window.
  bool LetGoUntilRestored() {
    ::SetEvent(m_letGo);
    ::WaitForSingleObject(m_thread, INFINITE);
    return m_restored;
  }

 private:
  static DWORD WINAPI Run(void* param) {
    auto* self = static_cast<BusyCopyWindow*>(param);
    self->m_window = ::CreateWindowExW(0, L"#32770", L"busy copy", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                       nullptr, nullptr, nullptr, nullptr);
    ::ShowWindow(self->m_window, SW_MINIMIZE);
    ::SetEvent(self->m_ready);
    ::WaitForSingleObject(self->m_letGo, INFINITE);  // busy: no message is handled meanwhile
    const DWORD start = ::GetTickCount();
    while (::IsIconic(self->m_window) && ::GetTickCount() - start < kPatienceMilliseconds) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    }
    self->m_restored = !::IsIconic(self->m_window);
    ::DestroyWindow(self->m_window);
    return 0;
  }

  HANDLE m_ready;
  HANDLE m_letGo;
  HANDLE m_thread = nullptr;
  HWND m_window = nullptr;
  bool m_restored = false;
};

// ShowRunningCopy on a thread of its own, so that a search that waits for
// the busy copy holds up nothing but itself.
class Search {
 public:
  explicit Search(const CString& folder) : m_folder(folder) {
    m_thread = ::CreateThread(nullptr, 0, Run, this, 0, nullptr);
  }
  ~Search() {
    ::WaitForSingleObject(m_thread, INFINITE);
    ::CloseHandle(m_thread);
  }
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  bool EndsWithin(DWORD milliseconds) { return ::WaitForSingleObject(m_thread, milliseconds) == WAIT_OBJECT_0; }
  RunningCopy result() const { return m_result; }

 private:
  static DWORD WINAPI Run(void* param) {
    auto* self = static_cast<Search*>(param);
    self->m_result = ShowRunningCopy(self->m_folder);
    return 0;
  }

  CString m_folder;
  HANDLE m_thread = nullptr;
  RunningCopy m_result = RunningCopy::kNoWindow;
};

TEST(RunningCopyTest, ASecondStartDoesNotWaitForABusyCopyToRestoreItsWindow) {
  const CString folder = L"C:\\zarvik-claim-test\\busy";
  CDataFolderClaim first;
  ASSERT_EQ(FolderClaim::kClaimed, first.Claim(folder));
  BusyCopyWindow busy;
  ASSERT_TRUE(::IsIconic(busy.window()));
  {
    Search search(folder);
    EXPECT_TRUE(search.EndsWithin(kPatienceMilliseconds)) << "the second start waited for the busy copy";
    // Not let go before the wait: a search that hangs on the busy thread
    // would otherwise be let go on with it.
    const bool restored = busy.LetGoUntilRestored();
    EXPECT_EQ(RunningCopy::kShown, search.result());
    EXPECT_TRUE(restored) << "the busy copy's window was not restored once it got to it";
  }
}

// ---- a copy that ends while the second start looks, or cannot be reached ------------

std::unique_ptr<CDataFolderClaim> g_endingCopy;  // the running copy's claim, until it ends
int g_looks = 0;

// The running copy ends just as the second start looks for its window (its
// main window is gone; it clears the clipboard on its way out).
RunningCopy LookWhileTheCopyEnds(const CString& folder) {
  ++g_looks;
  g_endingCopy.reset();
  return ShowRunningCopy(folder);
}

TEST(RunningCopyTest, ASecondStartClaimsTheFolderOfACopyThatEndedWhileItLooked) {
  const CString folder = L"C:\\zarvik-claim-test\\ending";
  g_endingCopy = std::make_unique<CDataFolderClaim>();
  ASSERT_EQ(FolderClaim::kClaimed, g_endingCopy->Claim(folder));
  g_looks = 0;
  DialogDriver driver;
  CDataFolderClaim second;
  EXPECT_TRUE(ClaimDataFolder(second, folder, LookWhileTheCopyEnds));
  EXPECT_EQ(1, g_looks);
  EXPECT_TRUE(DialogDriver::MessageBoxes().empty());
  // The second start holds the folder now.
  CDataFolderClaim third;
  EXPECT_EQ(FolderClaim::kHeld, third.Claim(folder));
}

// A copy started as administrator holds a mutex that this user cannot open.
TEST(RunningCopyTest, ACopyUnderAnotherUserRightIsNamedAndTheStartEnds) {
  const CString folder = L"C:\\zarvik-claim-test\\elevated";
  SECURITY_DESCRIPTOR descriptor;
  ASSERT_TRUE(::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
  ACL noAccess;  // a list that grants no one anything
  ASSERT_TRUE(::InitializeAcl(&noAccess, sizeof noAccess, ACL_REVISION));
  ASSERT_TRUE(::SetSecurityDescriptorDacl(&descriptor, TRUE, &noAccess, FALSE));
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
  const HANDLE elevated = ::CreateMutexW(&attributes, FALSE, DataFolderObjectName(folder, L"folder"));
  ASSERT_NE(nullptr, elevated);
  DialogDriver driver;
  CDataFolderClaim second;
  EXPECT_EQ(FolderClaim::kHeldWithOtherRights, second.Claim(folder));
  EXPECT_FALSE(ClaimDataFolder(second, folder));
  ::CloseHandle(elevated);
  ASSERT_EQ(1u, DialogDriver::MessageBoxes().size());
  EXPECT_EQ(CString(kRunningWithOtherRightsMessage), DialogDriver::MessageBoxes()[0].text);
  EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), DialogDriver::MessageBoxes()[0].type);
}

}  // namespace

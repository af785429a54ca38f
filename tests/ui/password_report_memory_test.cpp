// The password report reads every password, judges them and lets go of
// them wiped: none of them, as UTF-8 or UTF-16, is left in a block freed
// on the way (the read, the judging, the report's rows and dialog), nor
// the user names the report shows.
#include "codec/wiping_allocator.h"
#include "res/resource.h"
#include "store/text_convert.h"
#include "support/freed_blocks.h"
#include "ui/ui_fixture.h"
#include "ui/vault_window_run.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// The texts looked for in every block freed while they are set, and how
// many blocks held each (one watch for all of them, as FreedCopies is for one).
const std::vector<std::string>* g_secrets = nullptr;
std::vector<int>* g_found = nullptr;

void LookForSecrets(const void* block, std::size_t size) {
  const char* bytes = static_cast<const char*>(block);
  for (std::size_t i = 0; i < g_secrets->size(); ++i) {
    const std::string& secret = (*g_secrets)[i];
    if (std::search(bytes, bytes + size, secret.begin(), secret.end()) != bytes + size) ++(*g_found)[i];
  }
}

struct Kept {
  const wchar_t* name;
  const wchar_t* userName;
  const wchar_t* password;
};

// One of each finding: reused (long and short), weak, holding its user
// name, and one strong password with nothing wrong.
const std::vector<Kept> kRecords = {
    {L"论坛", L"carol-report-user-4Kq", L"Qz7#vLm2xW!8zR-report-secret-01"},
    {L"网盘", L"dave-report-user-8Zx", L"Qz7#vLm2xW!8zR-report-secret-01"},
    {L"路由器", L"admin", L"Tq9#vL"},
    {L"摄像头", L"admin", L"Tq9#vL"},
    {L"银行", L"bob", L"passwordpassword1"},
    {L"工作", L"frankfrank", L"frankfrank-Xp7#Lq2!Vz9"},
    {L"干净", L"grace", L"vT8#qLm2!Zx9@wRk-clean-secret"},
};

// The engine configured as the program configures it (what it frees is
// wiped), as in the program.
class PasswordReportCopiesTest : public UiTest {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(SQLITE_OK, installWipingAllocator()); }
};

TEST_F(PasswordReportCopiesTest, NoPasswordNorUserNameIsLeftInMemoryLetGo) {
  g_pStore = new CPasswordStore(g_strDbPath, L"pw");
  ASSERT_TRUE(g_pStore->WriteMarker());
  for (const Kept& r : kRecords) ASSERT_GT(g_pStore->InsertRecord(r.name, r.userName, r.password), 0);
  std::vector<std::string> secrets;
  for (const Kept& r : kRecords) {
    secrets.push_back(WideToUtf8(r.password));
    secrets.push_back(bytesOf(r.password));
  }
  // The user names the report shows, by their longest.
  for (const Kept& r : kRecords) {
    if (std::wcslen(r.userName) < 16) continue;
    secrets.push_back(WideToUtf8(r.userName));
    secrets.push_back(bytesOf(r.userName));
  }
  std::vector<int> found(secrets.size(), 0);
  g_secrets = &secrets;
  g_found = &found;
  int rows = -1;
  driver
      .Then([&](HWND main) {
        watchFreedBlocks(LookForSecrets);
        ::SendMessageW(main, WM_SYSCOMMAND, IDM_PASSWORD_REPORT, 0);
        watchFreedBlocks(nullptr);
        CloseDialog(main);
      })
      .Then([&](HWND report) {
        rows = ListView_GetItemCount(::GetDlgItem(report, IDC_REPORT_LIST));
        CloseDialog(report);
      });
  RunVaultWindow(driver);
  EXPECT_LT(0, rows);
  for (std::size_t i = 0; i < secrets.size(); ++i) {
    EXPECT_EQ(0, found[i]) << "a freed copy of " << secrets[i / 2 * 2] << (i % 2 ? " (UTF-16)" : " (UTF-8)");
  }
}

}  // namespace

// The claim one running copy holds on its data folder, within one process:
// every spelling of a folder names the same claim, another folder another,
// and a claim given up (as when a copy ends) no longer blocks the next one.
#include "app/running_copy.h"
#include "ui/dialog_driver.h"  // prints texts in failures

#include <gtest/gtest.h>

namespace {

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
    ASSERT_TRUE(first.Claim(folder));
    CDataFolderClaim second;
    EXPECT_FALSE(second.Claim(L"c:/ZARVIK-CLAIM-TEST/zarvik/"));
    CDataFolderClaim elsewhere;
    EXPECT_TRUE(elsewhere.Claim(L"C:\\zarvik-claim-test\\other"));
  }
  CDataFolderClaim next;
  EXPECT_TRUE(next.Claim(folder));
}

}  // namespace

// After the lock nothing of the vault stays in the engine's memory: no block
// the engine holds carries a record's text or the key (with the engine
// configured as the program configures it), and what the lock lets go of
// through the C++ heap holds none of the texts a cell editor showed. A
// process of its own: the engine's allocator is replaced for its length.
#include "codec/page_codec.h"
#include "codec/wiping_allocator.h"
#include "store/text_convert.h"
#include "support/engine_allocator.h"
#include "support/freed_blocks.h"
#include "ui/vault_window_run.h"
#include "ui/vault_window_view.h"

#include <wtsapi32.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

constexpr int kRecords = 30;
const wchar_t kPassword[] = L"pw-Mem-Lock-5e1";

// Each record's three texts as the engine's pages hold them (UTF-8).
std::vector<std::string> RecordTexts() {
  std::vector<std::string> texts;
  for (int i = 0; i < kRecords; ++i) {
    for (const wchar_t* format : {L"Bank-Mem-7Q2x-%02d", L"user-Mem-9k1Z-%02d", L"pass-Mem-3vT8-%02d"}) {
      CString text;
      text.Format(format, i);
      texts.push_back(WideToUtf8(text));
    }
  }
  return texts;
}

// The key block's bytes for the password, as the codec derives them.
std::string KeyBytes() {
  const std::string utf8 = WideToUtf8(kPassword);
  CodecKey* key = codecDeriveKey(utf8.data(), static_cast<int>(utf8.size()));
  std::string bytes(reinterpret_cast<const char*>(key), sizeof(CodecKey));
  codecFreeKey(key);
  return bytes;
}

// The records' texts and the key found in the engine's blocks.
int VaultTextsInEngine(const std::vector<std::string>& texts, const std::string& key) {
  int found = liveEngineBlocksHolding(key);
  for (const std::string& text : texts) found += liveEngineBlocksHolding(text);
  return found;
}

class VaultLockMemoryTest : public UiTest {
 protected:
  // The tracking sits beneath the program's configuration, as the C
  // library's allocator does in the program.
  static void SetUpTestSuite() {
    trackLiveEngineBlocks();
    ASSERT_EQ(SQLITE_OK, installWipingAllocator());
  }
};

TEST_F(VaultLockMemoryTest, NothingOfTheVaultStaysInMemoryOnceLocked) {
  g_pStore = new CPasswordStore(g_strDbPath, kPassword);
  ASSERT_TRUE(g_pStore->WriteMarker());
  const std::vector<std::string> texts = RecordTexts();
  for (std::size_t i = 0; i < texts.size(); i += 3) {
    ASSERT_GT(g_pStore->InsertRecord(Utf8ToWide(texts[i].data(), static_cast<int>(texts[i].size())),
                                     Utf8ToWide(texts[i + 1].data(), static_cast<int>(texts[i + 1].size())),
                                     Utf8ToWide(texts[i + 2].data(), static_cast<int>(texts[i + 2].size()))),
              0);
  }
  const std::string key = KeyBytes();
  HWND main = nullptr;
  int beforeLock = -1;
  int afterLock = -1;
  int freedCopies = -1;
  std::unique_ptr<FreedCopies> copies;
  driver.Then([&](HWND dialog) {
    main = dialog;
    PumpQueued(dialog);
    // The editor shows record 01's stored password.
    const HWND list = ListOf(dialog);
    const RECT cell = CellRect(list, 1, 2);
    PostClick(list, Centre(cell), false);
    PumpQueued(dialog);
    ASSERT_NE(nullptr, VisibleEditor(dialog));
    beforeLock = VaultTextsInEngine(texts, key);
    copies = std::make_unique<FreedCopies>(bytesOf(L"pass-Mem-3vT8-01"));
    ::SendMessageW(dialog, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
  });
  driver.Then([&](HWND dialog) {
    afterLock = VaultTextsInEngine(texts, key);
    freedCopies = copies->count();
    copies.reset();
    SetText(dialog, IDC_LOGIN_PASSWORD, kPassword);
    Click(dialog, IDOK);
  });
  driver.ThenOn(main, [](HWND dialog) { CloseDialog(dialog); });
  RunVaultWindow(driver);
  // The engine held the records' pages and the key while the vault was open.
  EXPECT_GT(beforeLock, 0);
  EXPECT_EQ(0, afterLock);
  EXPECT_EQ(0, freedCopies);
}

}  // namespace

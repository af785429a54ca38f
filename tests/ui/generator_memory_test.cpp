// A generated password leaves no copy in what the C++ heap is given back:
// from the dialog's draws, 换一个 and 使用 into the password editor (which
// measures it to widen), to Esc there. (What a commit leaves is the record
// commit's own tests' matter.) A process of its own: operator new and delete are watched.
// The draws come from a source of fixed bytes, so that the password is
// known before it is made.
#include "support/freed_blocks.h"
#include "ui/generator_settings.h"
#include "ui/password_generator.h"
#include "ui/ui_texts.h"
#include "ui/user_settings.h"
#include "ui/vault_window_run.h"
#include "ui/vault_window_view.h"

#include <cwchar>
#include <string>

namespace {

// A stream of bytes fixed by where it starts: the draws after a restart
// make the same passwords again.
unsigned g_state = 0;

bool FixedBytes(unsigned char* bytes, ULONG count) {
  for (ULONG i = 0; i < count; ++i) {
    g_state = g_state * 1103515245u + 12345u;
    bytes[i] = static_cast<unsigned char>(g_state >> 16);
  }
  return true;
}

class GeneratorMemoryTest : public VaultWindowRun {
 protected:
  GeneratorMemoryTest() { m_before = SetRandomBytesSource(&FixedBytes); }
  ~GeneratorMemoryTest() override {
    SetRandomBytesSource(m_before);
    for (const wchar_t* name : {kGeneratorModeValue, kGeneratorLengthValue, kGeneratorClassesValue,
                                kGeneratorLookAlikesValue, kGeneratorWordsValue, kGeneratorSeparatorValue}) {
      ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kSettingsKey, name);
    }
  }

 private:
  RandomBytesSource m_before = nullptr;
};

TEST_F(GeneratorMemoryTest, NoFreedBlockHoldsTheGeneratedPassword) {
  // The dialog's first draw, and 换一个's, which 使用 takes.
  g_state = 1;
  GeneratedPassword first;
  GeneratedPassword expected;
  ASSERT_TRUE(GeneratePassword(GeneratorChoices{}, first));
  ASSERT_TRUE(GeneratePassword(GeneratorChoices{}, expected));
  g_state = 1;
  Store({{L"网上银行", L"alice"}});
  HWND window = nullptr;
  HWND editor = nullptr;
  bool taken = false;
  driver.Choose({ID_GENERATE_PASSWORD});
  FreedCopies firstCopies(bytesOf(first.text));
  FreedCopies copies(bytesOf(expected.text));
  driver
      .Then([&](HWND dlg) {
        window = dlg;
        PostClick(ListOf(dlg), Centre(CellRect(ListOf(dlg), 0, kFieldPassword)), false);
      })
      .ThenOnSame([&](HWND dlg) {
        editor = VisibleEditor(dlg);
        ASSERT_NE(nullptr, editor);
        ::PostMessageW(editor, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(editor), MAKELPARAM(-1, -1));
      })
      .Then([&](HWND generator) {
        Click(generator, IDC_GEN_AGAIN);
        Click(generator, IDOK);
      })
      .ThenOn(window,
              [&](HWND) {
                // Read into the stack, not the heap that is looked at.
                wchar_t shown[kMaxGeneratedText + 1] = {};
                ::GetWindowTextW(editor, shown, kMaxGeneratedText + 1);
                taken = std::wcscmp(shown, expected.text) == 0;
                ::SecureZeroMemory(shown, sizeof shown);
                ::PostMessageW(editor, WM_KEYDOWN, VK_ESCAPE, 1);
              })
      .ThenOn(window, [&](HWND dlg) { CloseDialog(dlg); });
  RunWindow();
  EXPECT_TRUE(taken) << "the editor did not get the generated password";
  EXPECT_EQ(0, firstCopies.count());
  EXPECT_EQ(0, copies.count());
}

}  // namespace

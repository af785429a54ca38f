// 生成随机密码 in the password cell editor's context menu opens the
// generator: the password 使用 puts into the editor is stored as typed text
// is, by Enter, after the question where it replaces a stored password, and
// leaves no trace in the editor afterwards; Cancel leaves the editor as it was.
#include "ui/generator_settings.h"
#include "ui/password_generator.h"
#include "ui/ui_texts.h"
#include "ui/user_settings.h"
#include "ui/vault_window_run.h"
#include "ui/vault_window_view.h"

namespace {

struct GenerateCase {
  const char* name;
  bool newRecord;  // the new-record row's password cell, else the stored record's
};

void PrintTo(const GenerateCase& c, std::ostream* out) { *out << c.name; }

class GeneratedPasswordTest : public VaultWindowRun, public ::testing::WithParamInterface<GenerateCase> {
 protected:
  // 使用 keeps the choices: the next test starts from the defaults again.
  ~GeneratedPasswordTest() override {
    for (const wchar_t* name : {kGeneratorModeValue, kGeneratorLengthValue, kGeneratorClassesValue,
                                kGeneratorLookAlikesValue, kGeneratorWordsValue, kGeneratorSeparatorValue}) {
      ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kSettingsKey, name);
    }
  }
};

TEST_P(GeneratedPasswordTest, UsePutsThePasswordIntoTheEditorThatEnterStores) {
  const GenerateCase& c = GetParam();
  Store({{L"网上银行", L"alice"}});
  const int row = c.newRecord ? 1 : 0;
  HWND window = nullptr;
  HWND editor = nullptr;
  CString before;
  CString generated;
  driver.Choose({ID_GENERATE_PASSWORD}).Answer({IDYES});
  driver
      .Then([&](HWND dlg) {
        window = dlg;
        if (c.newRecord) Click(dlg, IDC_ADD_RECORD);
      })
      .ThenOnSame([&](HWND dlg) { PostClick(ListOf(dlg), Centre(CellRect(ListOf(dlg), row, kFieldPassword)), false); })
      .ThenOnSame([&](HWND dlg) {
        editor = VisibleEditor(dlg);
        ASSERT_NE(nullptr, editor);
        before = WindowText(editor);
        // The menu key in the editor.
        ::PostMessageW(editor, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(editor), MAKELPARAM(-1, -1));
      })
      .Then([&](HWND generator) {
        ASSERT_EQ(1u, DialogDriver::PopupMenus().size());
        EXPECT_EQ(editor, DialogDriver::PopupMenus()[0].owner);
        const CString first = GetText(generator, IDC_GEN_RESULT);
        Click(generator, IDC_GEN_AGAIN);
        generated = GetText(generator, IDC_GEN_RESULT);
        EXPECT_EQ(kDefaultGeneratedLength, generated.GetLength());
        EXPECT_NE(first, generated);
        // The editor is still open under the dialog, as it was.
        EXPECT_TRUE(::IsWindowVisible(editor));
        EXPECT_EQ(before, WindowText(editor));
        Click(generator, IDOK);
      })
      .ThenOn(window,
              [&](HWND) {
                EXPECT_EQ(generated, WindowText(editor));
                EXPECT_TRUE(::IsWindowVisible(editor));
                EXPECT_EQ(editor, ::GetFocus());
                // Nothing is stored before the editor's own Enter.
                CString stored;
                if (!c.newRecord) {
                  ASSERT_TRUE(g_pStore->ReadField(1, kFieldPassword, stored));
                  EXPECT_EQ(CString(L"pw"), stored);
                } else {
                  EXPECT_EQ(1u, StoredNames().size());
                }
                ::PostMessageW(editor, WM_KEYDOWN, VK_RETURN, 1);
              })
      .ThenOn(window, [&](HWND dlg) {
        // Gone from the editor, and from its undo text.
        EXPECT_EQ(0, ::GetWindowTextLengthW(editor));
        EXPECT_FALSE(::SendMessageW(editor, EM_CANUNDO, 0, 0));
        CloseDialog(dlg);
      });
  RunWindow();

  CStringArray records;
  ASSERT_TRUE(g_pStore->ListRecords(records));
  ASSERT_EQ((row + 1) * 4, records.GetSize());
  EXPECT_EQ(generated, records[row * 4 + 3]);
  std::vector<CString> boxes;
  for (const MessageBoxRequest& box : DialogDriver::MessageBoxes()) boxes.push_back(box.text);
  if (c.newRecord) {
    EXPECT_TRUE(boxes.empty());
  } else {
    CString question;
    question.Format(kChangeQuestion, L"pw", generated.GetString());
    EXPECT_EQ(std::vector<CString>{question}, boxes);
  }
}

// Cancel, or a generator that fails: the editor keeps its text and stays
// open, and Esc then leaves the stored password as it was.
TEST_P(GeneratedPasswordTest, CancelLeavesTheEditorAsItWas) {
  const GenerateCase& c = GetParam();
  Store({{L"网上银行", L"alice"}});
  const int row = c.newRecord ? 1 : 0;
  HWND window = nullptr;
  HWND editor = nullptr;
  CString before;
  driver.Choose({ID_GENERATE_PASSWORD});
  driver
      .Then([&](HWND dlg) {
        window = dlg;
        if (c.newRecord) Click(dlg, IDC_ADD_RECORD);
      })
      .ThenOnSame([&](HWND dlg) { PostClick(ListOf(dlg), Centre(CellRect(ListOf(dlg), row, kFieldPassword)), false); })
      .ThenOnSame([&](HWND dlg) {
        editor = VisibleEditor(dlg);
        ASSERT_NE(nullptr, editor);
        before = WindowText(editor);
        ::PostMessageW(editor, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(editor), MAKELPARAM(-1, -1));
      })
      .Then([&](HWND generator) { CloseDialog(generator); })
      .ThenOn(window,
              [&](HWND) {
                EXPECT_TRUE(::IsWindowVisible(editor));
                EXPECT_EQ(before, WindowText(editor));
                ::PostMessageW(editor, WM_KEYDOWN, VK_ESCAPE, 1);
              })
      .ThenOn(window, [&](HWND dlg) {
        EXPECT_FALSE(::IsWindowVisible(editor));
        CloseDialog(dlg);
      });
  RunWindow();
  CStringArray records;
  ASSERT_TRUE(g_pStore->ListRecords(records));
  ASSERT_EQ(4, records.GetSize());
  EXPECT_EQ(CString(L"pw"), records[3]);
  EXPECT_TRUE(DialogDriver::MessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Cells, GeneratedPasswordTest,
                         ::testing::Values(GenerateCase{"StoredRecord", false}, GenerateCase{"NewRecordRow", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// 生成随机密码 in the password cell editor's context menu: the password it
// puts into the editor is stored as typed text is, by Enter, after the
// question where it replaces a stored password, and leaves no trace in the
// editor afterwards.
#include "ui/password_generator.h"
#include "ui/ui_texts.h"
#include "ui/vault_window_run.h"
#include "ui/vault_window_view.h"

namespace {

struct GenerateCase {
  const char* name;
  bool newRecord;  // the new-record row's password cell, else the stored record's
};

void PrintTo(const GenerateCase& c, std::ostream* out) { *out << c.name; }

class GeneratedPasswordTest : public VaultWindowRun, public ::testing::WithParamInterface<GenerateCase> {};

TEST_P(GeneratedPasswordTest, MenuPutsAPasswordIntoTheEditorThatEnterStores) {
  const GenerateCase& c = GetParam();
  Store({{L"网上银行", L"alice"}});
  const int row = c.newRecord ? 1 : 0;
  HWND editor = nullptr;
  CString generated;
  driver.Choose({ID_GENERATE_PASSWORD}).Answer({IDYES});
  driver
      .Then([&](HWND dlg) {
        if (c.newRecord) Click(dlg, IDC_ADD_RECORD);
      })
      .ThenOnSame([&](HWND dlg) { PostClick(ListOf(dlg), Centre(CellRect(ListOf(dlg), row, kFieldPassword)), false); })
      .ThenOnSame([&](HWND dlg) {
        editor = VisibleEditor(dlg);
        ASSERT_NE(nullptr, editor);
        const CString before = WindowText(editor);
        // The menu key in the editor.
        ::SendMessageW(editor, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(editor), MAKELPARAM(-1, -1));
        ASSERT_EQ(1u, DialogDriver::PopupMenus().size());
        EXPECT_EQ(editor, DialogDriver::PopupMenus()[0].owner);
        generated = WindowText(editor);
        EXPECT_EQ(kGeneratedPasswordLength, generated.GetLength());
        EXPECT_NE(before, generated);
        EXPECT_TRUE(::IsWindowVisible(editor));
        // Nothing is stored before the editor's own Enter.
        CString stored;
        if (!c.newRecord) {
          ASSERT_TRUE(g_pStore->ReadField(1, kFieldPassword, stored));
          EXPECT_EQ(CString(L"pw"), stored);
        }
        ::PostMessageW(editor, WM_KEYDOWN, VK_RETURN, 1);
      })
      .ThenOnSame([&](HWND dlg) {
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

INSTANTIATE_TEST_SUITE_P(Cells, GeneratedPasswordTest,
                         ::testing::Values(GenerateCase{"StoredRecord", false}, GenerateCase{"NewRecordRow", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

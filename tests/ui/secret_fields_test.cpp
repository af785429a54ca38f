// The password dialogs leave no password in their fields once it has been
// used: the fields read empty as the dialog ends after a login, a first
// password or a change. A refused entry stays for the next try.
#include "res/resource.h"
#include "ui/change_password_dlg.h"
#include "ui/login_dlg.h"
#include "ui/set_password_dlg.h"
#include "ui/ui_fixture.h"

#include <vector>

namespace {

const CString kVaultPassword = L"pw 竹影";

enum class Dialog { kLogin, kFirstPassword, kChange };

struct FieldsCase {
  const char* name;
  Dialog dialog;
  const wchar_t* typed;
  INT_PTR result;
  const wchar_t* left;  // each field's text right after OK was pressed
};

void PrintTo(const FieldsCase& c, std::ostream* out) { *out << c.name; }

class SecretFieldsTest : public UiTest, public ::testing::WithParamInterface<FieldsCase> {
 protected:
  // Readies the vault the dialog expects and runs the dialog.
  INT_PTR Run(Dialog dialog) {
    switch (dialog) {
      case Dialog::kLogin: MakeVault(kVaultPassword); return CLoginDlg().DoModal();
      case Dialog::kFirstPassword: return CSetPasswordDlg().DoModal();
      case Dialog::kChange:
        MakeVault(kVaultPassword);
        g_pStore = new CPasswordStore(g_strDbPath, kVaultPassword);
        return CChangePasswordDlg().DoModal();
    }
    return -1;
  }
  static std::vector<int> Fields(Dialog dialog) {
    if (dialog == Dialog::kLogin) return {IDC_LOGIN_PASSWORD};
    if (dialog == Dialog::kFirstPassword) return {IDC_SET_PASSWORD, IDC_REPEAT_PASSWORD};
    return {IDC_NEW_PASSWORD, IDC_REPEAT_PASSWORD};
  }
};

TEST_P(SecretFieldsTest, FieldsAreEmptiedOnceThePasswordIsUsed) {
  const FieldsCase& c = GetParam();
  const std::vector<int> fields = Fields(c.dialog);
  std::vector<CString> left;
  driver.Then([&](HWND dlg) {
    for (int id : fields) SetText(dlg, id, c.typed);
    Click(dlg, IDOK);
    for (int id : fields) left.push_back(GetText(dlg, id));
    if (c.result == IDCANCEL) CloseDialog(dlg);
  });
  EXPECT_EQ(c.result, Run(c.dialog));
  EXPECT_EQ(std::vector<CString>(fields.size(), c.left), left);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, SecretFieldsTest,
    ::testing::Values(FieldsCase{"login", Dialog::kLogin, L"pw 竹影", IDOK, L""},
                      FieldsCase{"wrong_login_keeps_the_entry", Dialog::kLogin, L"pW", IDCANCEL, L"pW"},
                      FieldsCase{"first_password", Dialog::kFirstPassword, L"Kq7 vX2m Lp9", IDOK, L""},
                      FieldsCase{"change", Dialog::kChange, L"Kq7 vX2m 竹影", IDOK, L""}),
    [](const ::testing::TestParamInfo<FieldsCase>& info) { return std::string(info.param.name); });

}  // namespace

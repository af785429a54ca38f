// 生成随机密码's dialog: the generator's choices (random characters of the
// chosen classes and length, or a passphrase of English words), the password
// they made with its entropy in bits, 换一个 to draw again, 使用 to take it.
// The choices are read from the registry when it opens and saved there when
// 使用 ends it; Cancel changes nothing. A draw that fails says so and leaves
// the shown password as it was. The password is wiped from the field, and
// from the dialog object when it goes.
#pragma once

#include "framework/dialog.h"
#include "ui/password_generator.h"

class CGeneratorDlg : public CDialog {
 public:
  explicit CGeneratorDlg(CWnd* parent = nullptr);

  // After IDOK: the password to use, NUL-terminated.
  const wchar_t* Password() const { return m_password.text; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // A choice changed: a new password from the choices as they stand now.
  afx_msg void OnChoiceChanged();
  // 换一个.
  afx_msg void OnAgain();

  DECLARE_MESSAGE_MAP()

 private:
  // Puts m_choices into the controls, and reads them back.
  void ShowChoices();
  GeneratorChoices ReadChoices() const;
  // Enables the controls of the chosen mode, draws a password from the
  // choices and shows it with its entropy; an invalid choice empties the
  // field and says why.
  void Draw();

  GeneratorChoices m_choices;
  GeneratedPassword m_password;
  bool m_bShowing = false;  // the controls are being set: their notifications draw nothing
};

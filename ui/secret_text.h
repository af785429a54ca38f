// Passwords and user names do not outlive their use: the texts and edit
// fields that held them are overwritten before they are let go.
#pragma once

#include "framework/wnd.h"

#include <initializer_list>
#include <vector>

// Empties the given texts with CString::SecureEmpty when the scope ends,
// however it is left.
class CSecretTexts {
 public:
  CSecretTexts(std::initializer_list<CString*> texts) : m_texts(texts) {}
  ~CSecretTexts() {
    for (CString* text : m_texts) text->SecureEmpty();
  }
  CSecretTexts(const CSecretTexts&) = delete;
  CSecretTexts& operator=(const CSecretTexts&) = delete;

 private:
  std::vector<CString*> m_texts;
};

// Empties an edit control after overwriting its text in place with one of
// the same length, and drops its undo text.
void WipeEditText(HWND edit);

// WipeEditText for each of the dialog's controls `ids`.
void WipeDialogFields(CWnd& dialog, std::initializer_list<int> ids);

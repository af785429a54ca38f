// CEdit: an edit control, attached with DDX_Control or created with Create.
// It does not own its window (its parent does).
#pragma once

#include "framework/wnd.h"

class CEdit : public CWnd {
 public:
  // Creates the control as a child of `parent` and attaches this object to it.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateChild(L"EDIT", style, rect, parent, id);
  }
  // Selects characters start..end-1 (0, -1: all of them).
  void SetSel(int start, int end) { SendMessage(EM_SETSEL, start, end); }
  // The most characters a person can type or paste; texts set by the
  // program are not cut to it.
  void LimitText(int maxCharacters) { SendMessage(EM_LIMITTEXT, maxCharacters); }
};

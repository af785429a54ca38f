// CEdit: an edit control of a dialog, attached with DDX_Control or
// SubclassDlgItem. It does not own its window (the dialog does).
#pragma once

#include "framework/wnd.h"

class CEdit : public CWnd {};

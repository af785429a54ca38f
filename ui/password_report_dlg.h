// The password report's dialog (密码体检): one row per finding, with the
// record's name and user name and what was found, never a password; a line
// above says how many records were checked and how many findings there
// are, or that there are none. A double-click on a row (or Enter on the
// selected one) ends the dialog with IDOK and that row's record as
// ChosenRowId(); 关闭 or Esc end it with IDCANCEL.
#pragma once

#include "framework/cstring.h"
#include "framework/dialog.h"
#include "framework/list_ctrl.h"

#include <vector>

// One row of the report.
struct PasswordReportRow {
  int rowId;         // the record's row id
  CString name;      // the record's name
  CString userName;  // the record's user name
  CString finding;   // what was found, in words
};

class CPasswordReportDlg : public CDialog {
 public:
  // The rows (which must outlive DoModal), found among `checked` records.
  CPasswordReportDlg(CWnd* parent, const std::vector<PasswordReportRow>& rows, int checked);

  // The record of the row chosen; -1 when none was.
  int ChosenRowId() const { return m_chosenRowId; }

  CListCtrl m_list;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Enter: the selected row is chosen; without one nothing happens.
  void OnOK() override;
  afx_msg void OnDblClkList(NMHDR* pNMHDR, LRESULT* pResult);

  DECLARE_MESSAGE_MAP()

 private:
  void Choose(int row);

  const std::vector<PasswordReportRow>& m_rows;
  int m_checked;
  int m_chosenRowId = -1;
};

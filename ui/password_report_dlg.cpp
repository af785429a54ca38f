/*
 * Lists the findings in three columns and hands back the row id of the one chosen. OnInitDialog
 * stores each row's index into m_rows as its item data. Enter and a double-click both lead to
 * Choose, which reads that index back and sets m_chosenRowId before it ends the dialog with IDOK.
 */
#include "ui/password_report_dlg.h"

#include "res/resource.h"
#include "ui/ui_texts.h"

BEGIN_MESSAGE_MAP(CPasswordReportDlg, CDialog)
  ON_NOTIFY(NM_DBLCLK, IDC_REPORT_LIST, &CPasswordReportDlg::OnDblClkList)
END_MESSAGE_MAP()

namespace {

// The columns' shares of the list's width, in per cent: name, user name, finding.
constexpr int kColumnShares[3] = {27, 28, 45};

}  // namespace

CPasswordReportDlg::CPasswordReportDlg(CWnd* parent, const std::vector<PasswordReportRow>& rows, int checked)
    : CDialog(IDD_PASSWORD_REPORT, parent), m_rows(rows), m_checked(checked) {}

void CPasswordReportDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_REPORT_LIST, m_list);
}

BOOL CPasswordReportDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString summary;
  if (m_rows.empty()) {
    summary.Format(kReportNothingFoundFormat, m_checked);
  } else {
    summary.Format(kReportSummaryFormat, m_checked, static_cast<int>(m_rows.size()));
  }
  ::SetDlgItemTextW(m_hWnd, IDC_REPORT_SUMMARY, summary);

  RECT client{};
  ::GetClientRect(m_list.m_hWnd, &client);
  // Leaves room for a vertical scroll bar. With 500 pixels and a bar of 17, 483 are shared out as
  // 130, 135 and 217; rounding down keeps the sum within the width.
  const int width = client.right - client.left - ::GetSystemMetrics(SM_CXVSCROLL);
  for (int column = 0; column < 3; ++column) {
    m_list.InsertColumn(column, kReportColumnHeadings[column], LVCFMT_LEFT, width * kColumnShares[column] / 100,
                        column);
  }
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const PasswordReportRow& row = m_rows[i];
    const int item =
        m_list.InsertItem(LVIF_TEXT | LVIF_PARAM, static_cast<int>(i), row.name, 0, 0, 0, static_cast<LPARAM>(i));
    if (item < 0) continue;
    m_list.SetItemText(item, 1, row.userName);
    m_list.SetItemText(item, 2, row.finding);
  }
  if (!m_rows.empty()) {
    // The first row gets the focus but not the selection, so Enter chooses nothing until a row is
    // selected.
    m_list.SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
    ::SetFocus(m_list.m_hWnd);
    // FALSE tells the dialog manager that the focus has been set here.
    return FALSE;
  }
  return TRUE;
}

void CPasswordReportDlg::Choose(int item) {
  // Without a selected row, or on a double-click beside the rows, item is -1 and the dialog stays
  // open.
  if (item < 0 || item >= m_list.GetItemCount()) return;
  const DWORD_PTR index = m_list.GetItemData(item);
  if (index >= m_rows.size()) return;
  m_chosenRowId = m_rows[index].rowId;
  EndDialog(IDOK);
}

void CPasswordReportDlg::OnOK() { Choose(m_list.GetNextItem(-1, LVNI_SELECTED)); }

void CPasswordReportDlg::OnDblClkList(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  Choose(reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->iItem);
}

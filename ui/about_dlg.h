// The about box: product name and version, links to the maker's web site and
// support address, and the licence agreement.
#pragma once

#include "framework/dialog.h"
#include "ui/hyperlink.h"

class CAboutDlg : public CDialog {
 public:
  explicit CAboutDlg(CWnd* parent = nullptr);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

 private:
  CHyperLink m_linkWeb;   // control 1014
  CHyperLink m_linkMail;  // control 1017
};

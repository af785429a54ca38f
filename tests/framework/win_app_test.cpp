#include "framework/win_app.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT kHelpCommand = 0xE146;

// The test program's application object, as a program defines its own.
class TestApp : public CWinApp {
 public:
  int initCalls = 0;
  HINSTANCE instanceAtInit = nullptr;
  BOOL initResult = FALSE;
  int exitCode = 0;

  BOOL InitInstance() override {
    ++initCalls;
    instanceAtInit = AfxGetInstanceHandle();
    Enable3dControlsStatic();
    AfxEnableControlContainer();
    return initResult;
  }
  int ExitInstance() override { return exitCode; }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
  ON_COMMAND(kHelpCommand, &CWinApp::OnHelp)
END_MESSAGE_MAP()

TestApp theApp;

TEST(WinAppTest, StartUpRunsInitInstanceAndEndsWithExitInstancesCode) {
  EXPECT_EQ(&theApp, AfxGetApp());
  {
    CWinApp second;  // the first application object stays the one
    EXPECT_EQ(&theApp, AfxGetApp());
  }
  EXPECT_EQ(&theApp, AfxGetApp());

  struct Case {
    BOOL initResult;
    int exitCode;
  };
  const Case cases[] = {{FALSE, 0}, {FALSE, 3}, {TRUE, 5}};
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exitCode);
    theApp.initCalls = 0;
    theApp.initResult = c.initResult;
    theApp.exitCode = c.exitCode;
    EXPECT_EQ(c.exitCode, AfxWinMain(instance));
    EXPECT_EQ(1, theApp.initCalls);
    EXPECT_EQ(instance, theApp.instanceAtInit);
    EXPECT_EQ(instance, theApp.m_hInstance);
  }
}

TEST(WinAppTest, HelpCommandIsBoundAndMissingIconsAreNull) {
  const CMessageMapEntry* help = theApp.FindMessageEntry(WM_COMMAND, MAKEWPARAM(kHelpCommand, 0), 0);
  ASSERT_NE(nullptr, help);
  EXPECT_EQ(0, help->handler(&theApp, MAKEWPARAM(kHelpCommand, 0), 0));
  EXPECT_EQ(nullptr, theApp.FindMessageEntry(WM_COMMAND, MAKEWPARAM(kHelpCommand + 1, 0), 0));
  EXPECT_EQ(nullptr, theApp.LoadIcon(4321));
}

}  // namespace

// The built program end to end, as a person uses it over three starts: the
// first start sets the login password, records are typed into the list and
// read back after a new login, one is changed and one deleted, the login
// password changes, and the file then opens only under the new password and
// shows no record text in the clear. Run by scripts/end-to-end.sh in a Wine
// prefix of its own, with the program's path as the argument; the program's
// windows are driven from outside, by posted input messages.
#include "remote_ui.h"
#include "support/vault_files.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace {

std::wstring g_program;  // the program's Windows path

const wchar_t* const kSetPasswordCaption = L"设置登录密码";
const wchar_t* const kLoginCaption = L"竹影保险箱登录";
const wchar_t* const kMainCaption = L"竹影保险箱";
const wchar_t* const kChangeCaption = L"修改登录密码";
const wchar_t* const kBoxCaption = L"zarvik";
const wchar_t* const kDialogClass = L"#32770";
constexpr int kSearchField = 1000;
constexpr int kRecordList = 1004;

const std::wstring kPassword = L"e2e 竹影";
const std::wstring kNewPassword = L"新-password-竹影";
const std::wstring kAutoPrefix = L"随机的密码名称";

std::string Utf8(const std::wstring& text) {
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::string Utf16Bytes(const std::wstring& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

// Points the per-user application-data folder at `folder` (both places Wine
// keeps it) for the program's starts, and puts the old values back.
class AppDataRedirect {
 public:
  explicit AppDataRedirect(const std::wstring& folder) {
    for (Key& key : m_keys) {
      HKEY handle = nullptr;
      ::RegCreateKeyExW(HKEY_CURRENT_USER, key.path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr);
      wchar_t old[1024] = {};
      DWORD size = sizeof old;
      key.had = ::RegQueryValueExW(handle, L"AppData", nullptr, nullptr, reinterpret_cast<BYTE*>(old), &size) ==
                ERROR_SUCCESS;
      key.old = old;
      Set(handle, key.type, folder);
      ::RegCloseKey(handle);
    }
  }
  ~AppDataRedirect() {
    for (Key& key : m_keys) {
      HKEY handle = nullptr;
      if (::RegOpenKeyExW(HKEY_CURRENT_USER, key.path, 0, KEY_ALL_ACCESS, &handle) != ERROR_SUCCESS) continue;
      if (key.had) Set(handle, key.type, key.old);
      ::RegCloseKey(handle);
    }
  }

 private:
  static void Set(HKEY handle, DWORD type, const std::wstring& value) {
    ::RegSetValueExW(handle, L"AppData", 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
  struct Key {
    const wchar_t* path;
    DWORD type;
    bool had = false;
    std::wstring old;
  };
  Key m_keys[2] = {{L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", REG_SZ},
                   {L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", REG_EXPAND_SZ}};
};

// One start of the program; ended by force if a test left it running.
class Program {
 public:
  Program() {
    STARTUPINFOW startup{sizeof startup};
    std::wstring command = L"\"" + g_program + L"\"";
    m_started = ::CreateProcessW(g_program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &m_process) != FALSE;
  }
  ~Program() {
    if (!m_started) return;
    if (::WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(m_process.hProcess, 99);
    ::CloseHandle(m_process.hThread);
    ::CloseHandle(m_process.hProcess);
  }
  bool started() const { return m_started; }
  void Kill() {
    ::TerminateProcess(m_process.hProcess, 99);
    ::WaitForSingleObject(m_process.hProcess, INFINITE);
  }
  DWORD pid() const { return m_process.dwProcessId; }
  // The exit code once the program has ended, or -2 if it is still running after the wait.
  long WaitForExit(double seconds = kPatienceSeconds) {
    if (::WaitForSingleObject(m_process.hProcess, static_cast<DWORD>(seconds * 1000)) != WAIT_OBJECT_0) return -2;
    DWORD code = 0;
    ::GetExitCodeProcess(m_process.hProcess, &code);
    return static_cast<long>(code);
  }

  HWND Dialog(const wchar_t* caption) { return WaitForTopWindow(pid(), kDialogClass, caption); }

  // Answers the message box that must come up now, after checking its text.
  void Answer(const std::wstring& expected, int button) {
    const HWND box = WaitForTopWindow(pid(), kDialogClass, kBoxCaption);
    ASSERT_NE(nullptr, box) << "no message box for: " << Utf8(expected);
    std::wstring text;
    WaitUntil([&] { return (text = MessageBoxText(box)) == expected; });
    EXPECT_EQ(Utf8(expected), Utf8(text));
    ::PostMessageW(box, WM_COMMAND, button, 0);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }));
  }

 private:
  PROCESS_INFORMATION m_process{};
  bool m_started = false;
};

// The main window of a running program and its record list.
class MainWindow {
 public:
  explicit MainWindow(Program& program)
      : m_window(program.Dialog(kMainCaption)),
        m_listWindow(m_window ? ::GetDlgItem(m_window, kRecordList) : nullptr),
        m_list(m_listWindow, program.pid()) {}
  bool open() const { return m_listWindow != nullptr; }
  HWND window() const { return m_window; }
  RemoteList& list() { return m_list; }

  // The cell editor that is open, waiting for one other than `other` to show.
  HWND Editor(HWND other = nullptr) {
    HWND editor = nullptr;
    WaitUntil([&] { return (editor = VisibleEdit(m_window, kSearchField)) != nullptr && editor != other; });
    return editor != other ? editor : nullptr;
  }
  // Whether an open editor other than `other` comes to show `text` (it is
  // shown first, then given its text).
  ::testing::AssertionResult Shows(const std::wstring& text, HWND other = nullptr) {
    HWND editor = nullptr;
    if (WaitUntil([&] { return (editor = Editor(other)) != nullptr && TextOf(editor) == text; })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the editor shows \"" << Utf8(editor ? TextOf(editor) : L"(none)")
                                         << "\", not \"" << Utf8(text) << "\"";
  }
  bool NoEditor() {
    return WaitUntil([&] { return VisibleEdit(m_window, kSearchField) == nullptr; });
  }
  // A click in column `column` of row `row` (a row below the last one: the empty strip there).
  void Click(int row, int column, bool right = false) {
    const int top = row < m_list.Count() ? static_cast<int>(m_list.RowRect(row).top)
                    : m_list.Count() > 0
                        ? static_cast<int>(m_list.RowRect(m_list.Count() - 1).bottom) + (row - m_list.Count()) * 32
                        : m_list.HeaderBottom() + row * 32;
    PostClick(m_listWindow, m_list.ColumnLeft(column) + 10, top + 16, right);
  }
  std::vector<std::vector<std::wstring>> Rows() {
    std::vector<std::vector<std::wstring>> rows;
    for (int r = 0; r < m_list.Count(); ++r) rows.push_back({m_list.Text(r, 0), m_list.Text(r, 1), m_list.Text(r, 2)});
    return rows;
  }
  // The rows once they are `expected` (a list is filled again after a change
  // has been stored), or as they stand when the wait gives up.
  std::vector<std::vector<std::wstring>> RowsOnceThey(const std::vector<std::vector<std::wstring>>& expected) {
    std::vector<std::vector<std::wstring>> rows;
    WaitUntil([&] { return (rows = Rows()) == expected; });
    return rows;
  }
  // Types `text` over the open editor's selected text and presses `key`;
  // returns the editor that was typed into.
  HWND Type(const std::wstring& text, UINT key, HWND other = nullptr) {
    const HWND editor = Editor(other);
    if (!editor) return nullptr;
    PostChars(editor, text);
    PostKey(editor, key);
    return editor;
  }
  void Close() { ::PostMessageW(m_window, WM_CLOSE, 0, 0); }
  // Adds a record through the new-record row.
  void AddRecord(const std::wstring& name, const std::wstring& user, const std::wstring& password) {
    Click(m_list.Count(), 0);
    HWND editor = Type(name, VK_TAB);
    editor = Type(user, VK_TAB, editor);
    Type(password, VK_RETURN, editor);
  }

 private:
  HWND m_window;
  HWND m_listWindow;
  RemoteList m_list;
};

using Rows = std::vector<std::vector<std::wstring>>;

void LogIn(Program& program, const std::wstring& password) {
  const HWND login = program.Dialog(kLoginCaption);
  ASSERT_NE(nullptr, login);
  SetText(::GetDlgItem(login, 1002), password);
  PostCommand(login, IDOK);
}

class EndToEndTest : public ::testing::Test {
 protected:
  EndToEndTest() {
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    m_appData = std::wstring(temp) + L"zarvik-e2e-" + std::to_wstring(::GetCurrentProcessId());
    std::filesystem::remove_all(m_appData);
    std::filesystem::create_directories(m_appData);
    m_redirect = std::make_unique<AppDataRedirect>(m_appData);
  }
  ~EndToEndTest() override {
    m_redirect.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_appData, ignored);
  }
  std::string DataFolder() const { return Utf8(m_appData + L"\\zarvik"); }
  std::string DbPath() const { return DataFolder() + "\\mydb.dat"; }

  std::wstring m_appData;
  std::unique_ptr<AppDataRedirect> m_redirect;
};

// The first start's password set in its dialog; the main window opens.
void SetFirstPassword(Program& program) {
  const HWND setPassword = program.Dialog(kSetPasswordCaption);
  ASSERT_NE(nullptr, setPassword);
  SetText(::GetDlgItem(setPassword, 1006), kPassword);
  SetText(::GetDlgItem(setPassword, 1007), kPassword);
  PostCommand(setPassword, IDOK);
}

TEST_F(EndToEndTest, RecordsSurviveRestartsChangesAndAPasswordChange) {
  const std::wstring secrets[] = {L"银行卡", L"张三",    L"竹影-密码1", L"O'Brien 100%",
                                  L"ob'%d",  L"50%off'", L"only-pass",  L"new-密码2"};
  std::wstring automaticName;

  // First start: the password is set, and three records are typed in.
  {
    Program program;
    ASSERT_TRUE(program.started());
    ASSERT_NO_FATAL_FAILURE(SetFirstPassword(program));
    MainWindow main(program);
    ASSERT_TRUE(main.open());
    ASSERT_EQ(0, main.list().Count());

    // A click on the empty list adds the new-record row and opens the cell
    // under it; Tab moves along the row. Once the name has created the
    // record, its other cells open with their stored (empty) values.
    main.Click(0, 0);
    HWND editor = main.Type(secrets[0], VK_TAB);
    ASSERT_NE(nullptr, editor);
    EXPECT_TRUE(main.Shows(L"", editor));
    editor = main.Type(secrets[1], VK_TAB, editor);
    EXPECT_TRUE(main.Shows(L"", editor));
    main.Type(secrets[2], VK_RETURN, editor);
    ASSERT_TRUE(main.NoEditor());

    main.Click(1, 0);  // the strip below the last record
    editor = main.Type(secrets[3], VK_TAB);
    editor = main.Type(secrets[4], VK_TAB, editor);
    main.Type(secrets[5], VK_RETURN, editor);
    ASSERT_TRUE(main.NoEditor());

    main.Click(2, 2);  // begun in the password column
    main.Type(secrets[6], VK_RETURN);
    ASSERT_TRUE(main.NoEditor());

    ASSERT_TRUE(WaitUntil([&] { return main.list().Count() == 3; }));
    const Rows rows = main.Rows();
    automaticName = rows[2][0];
    EXPECT_EQ(0u, automaticName.rfind(kAutoPrefix, 0)) << Utf8(automaticName);
    const Rows expected{{secrets[0], L"******", L"******"},
                        {secrets[3], L"******", L"******"},
                        {automaticName, L"这里输入用户名", L"******"}};
    EXPECT_EQ(expected, main.RowsOnceThey(expected));
    main.Close();
    EXPECT_EQ(0, program.WaitForExit());
  }

  // Second start: the records come back masked and open with their stored
  // values; one is changed, one deleted, and the login password changes.
  {
    Program program;
    LogIn(program, kPassword);
    MainWindow main(program);
    ASSERT_TRUE(main.open());
    const Rows expected{{secrets[0], L"*******", L"*******"},
                        {secrets[3], L"*******", L"*******"},
                        {automaticName, L"*******", L"*******"}};
    EXPECT_EQ(expected, main.RowsOnceThey(expected));

    const struct {
      int row, column;
      std::wstring stored;
    } reads[] = {{0, 1, secrets[1]}, {1, 2, secrets[5]}, {2, 1, L""}, {2, 2, secrets[6]}};
    for (const auto& read : reads) {
      main.Click(read.row, read.column);
      const HWND editor = main.Editor();
      ASSERT_NE(nullptr, editor);
      EXPECT_TRUE(main.Shows(read.stored)) << read.row << "," << read.column;
      PostKey(editor, VK_ESCAPE);
      ASSERT_TRUE(main.NoEditor());
    }

    main.Click(0, 2);
    const HWND changed = main.Type(secrets[7], VK_RETURN);
    ASSERT_NE(nullptr, changed);
    program.Answer(L"确认修改\"" + secrets[2] + L"\"到\"" + secrets[7] + L"\"么?", IDYES);
    PostKey(main.Editor(changed), VK_ESCAPE);  // Enter went on to the next row's name
    ASSERT_TRUE(main.NoEditor());

    main.Click(1, 0, true);
    const HWND menu = WaitForTopWindow(program.pid(), L"#32768", nullptr);
    ASSERT_NE(nullptr, menu) << "no context menu";
    PostKey(main.window(), VK_DOWN);
    PostKey(main.window(), VK_RETURN);
    program.Answer(L"确认删除\"" + secrets[3] + L"\"么?", IDYES);
    ASSERT_TRUE(WaitUntil([&] { return main.list().Count() == 2; }));

    PostCommand(main.window(), 1010);
    const HWND change = program.Dialog(kChangeCaption);
    ASSERT_NE(nullptr, change);
    SetText(::GetDlgItem(change, 1011), kNewPassword);
    SetText(::GetDlgItem(change, 1007), kNewPassword);
    PostCommand(change, IDOK);
    program.Answer(L"登录密码已修改。", IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(change) || !::IsWindowVisible(change); }));
    main.Close();
    EXPECT_EQ(0, program.WaitForExit());
  }

  // Third start, under the new password.
  {
    Program program;
    LogIn(program, kNewPassword);
    MainWindow main(program);
    ASSERT_TRUE(main.open());
    const Rows expected{{secrets[0], L"*******", L"*******"}, {automaticName, L"*******", L"*******"}};
    EXPECT_EQ(expected, main.RowsOnceThey(expected));
    main.Click(0, 2);
    const HWND editor = main.Editor();
    ASSERT_NE(nullptr, editor);
    EXPECT_TRUE(main.Shows(secrets[7]));
    PostKey(editor, VK_ESCAPE);
    main.Close();
    EXPECT_EQ(0, program.WaitForExit());
  }

  // Only the new password opens the file.
  const struct {
    std::wstring key;
    bool opens;
  } keys[] = {{kNewPassword, true}, {kPassword, false}, {L"", false}};
  for (const auto& key : keys) {
    sqlite3* db = openWithKey(DbPath(), Utf8(key.key));
    ASSERT_NE(nullptr, db);
    std::vector<Record> records;
    EXPECT_EQ(key.opens, readRecords(db, &records)) << Utf8(key.key);
    if (key.opens) {
      EXPECT_EQ((std::vector<Record>{{Utf8(secrets[0]), Utf8(secrets[1]), Utf8(secrets[7])},
                                     {Utf8(automaticName), "", Utf8(secrets[6])}}),
                records);
    }
    sqlite3_close(db);
  }

  // No record text, now or earlier, stands in the clear in the data folder.
  std::vector<std::wstring> texts(std::begin(secrets), std::end(secrets));
  texts.push_back(automaticName);
  for (const std::wstring& text : texts) {
    EXPECT_EQ(std::vector<std::string>{}, filesContaining(DataFolder(), Utf8(text))) << Utf8(text);
    EXPECT_EQ(std::vector<std::string>{}, filesContaining(DataFolder(), Utf16Bytes(text))) << Utf8(text);
  }
}

// Every file of a folder, by name, with its bytes.
std::map<std::wstring, std::string> FolderFiles(const std::wstring& folder) {
  std::map<std::wstring, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().wstring()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

void Minimize(HWND window) {
  ::ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(WaitUntil([&] { return ::IsIconic(window) != FALSE; }));
}

// Starts the program again: it must end by itself, with `front` (a window of
// the copy already running) in front and its owner no longer minimized.
::testing::AssertionResult SecondStartBringsForward(HWND front) {
  Program second;
  if (!second.started()) return ::testing::AssertionFailure() << "the second start did not start";
  const long code = second.WaitForExit();
  if (code != 0) return ::testing::AssertionFailure() << "the second start did not end by itself: " << code;
  const HWND owner = ::GetAncestor(front, GA_ROOTOWNER);
  if (!WaitUntil([&] { return ::GetForegroundWindow() == front && !::IsIconic(owner); })) {
    return ::testing::AssertionFailure() << "\"" << Utf8(TextOf(front)) << "\" is not in front, \""
                                         << Utf8(TextOf(::GetForegroundWindow())) << "\" is";
  }
  return ::testing::AssertionSuccess();
}

// A second start for the data folder a copy runs on asks nothing and touches
// nothing: it brings whatever that copy shows in front forward and ends. A
// start for another folder is a start of its own, and so is one after the
// running copy was killed.
// The program's dialog of that caption, minimized, comes forward at a second
// start; cancelled, it ends the program.
void ForwardedThenCancelled(Program& program, const wchar_t* caption) {
  const HWND dialog = program.Dialog(caption);
  ASSERT_NE(nullptr, dialog);
  Minimize(dialog);
  EXPECT_TRUE(SecondStartBringsForward(dialog));
  PostCommand(dialog, IDCANCEL);
  EXPECT_EQ(0, program.WaitForExit());
}

TEST_F(EndToEndTest, ASecondStartBringsTheRunningCopyForwardAndEnds) {
  Program first;
  ASSERT_NO_FATAL_FAILURE(SetFirstPassword(first));
  MainWindow main(first);
  ASSERT_TRUE(main.open());
  main.AddRecord(L"银行卡", L"张三", L"竹影-1");
  ASSERT_TRUE(main.NoEditor());
  ASSERT_TRUE(WaitUntil([&] { return main.list().Count() == 1; }));
  const Rows rows = main.Rows();
  const std::wstring dataFolder = m_appData + L"\\zarvik";
  const auto files = FolderFiles(dataFolder);
  ASSERT_EQ(1u, files.count(L"mydb.dat"));

  // The main window, minimized.
  Minimize(main.window());
  EXPECT_TRUE(SecondStartBringsForward(main.window()));

  // A question, under its minimized owner.
  main.Click(0, 0, true);
  ASSERT_NE(nullptr, WaitForTopWindow(first.pid(), L"#32768", nullptr)) << "no context menu";
  PostKey(main.window(), VK_DOWN);
  PostKey(main.window(), VK_RETURN);
  const HWND question = WaitForTopWindow(first.pid(), kDialogClass, kBoxCaption);
  ASSERT_NE(nullptr, question);
  Minimize(main.window());
  EXPECT_TRUE(SecondStartBringsForward(question));
  first.Answer(L"确认删除\"银行卡\"么?", IDNO);

  // The change-password dialog.
  PostCommand(main.window(), 1010);
  const HWND change = first.Dialog(kChangeCaption);
  ASSERT_NE(nullptr, change);
  Minimize(main.window());
  EXPECT_TRUE(SecondStartBringsForward(change));
  PostCommand(change, IDCANCEL);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(change) || !::IsWindowVisible(change); }));

  EXPECT_EQ(rows, main.RowsOnceThey(rows));
  EXPECT_TRUE(::IsWindowVisible(main.window()));
  EXPECT_TRUE(files == FolderFiles(dataFolder)) << "the data folder changed";

  // Another data folder: a start of its own (its first start), and a second
  // start there brings that one forward.
  {
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring otherAppData =
        std::wstring(temp) + L"zarvik-e2e-other-" + std::to_wstring(::GetCurrentProcessId());
    std::filesystem::create_directories(otherAppData);
    {
      AppDataRedirect redirect(otherAppData);
      Program other;
      ASSERT_NO_FATAL_FAILURE(ForwardedThenCancelled(other, kSetPasswordCaption));
    }
    std::error_code ignored;
    std::filesystem::remove_all(otherAppData, ignored);
  }
  EXPECT_TRUE(::IsWindowVisible(main.window()));

  // Once the running copy is killed, the next start runs: its login.
  first.Kill();
  Program again;
  ASSERT_NO_FATAL_FAILURE(ForwardedThenCancelled(again, kLoginCaption));
  EXPECT_TRUE(files == FolderFiles(dataFolder)) << "the data folder changed";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int gtestArgc = 1;
  char* gtestArgv[] = {const_cast<char*>("end_to_end_tests"), nullptr};
  ::testing::InitGoogleTest(&gtestArgc, gtestArgv);
  if (argc < 2) {
    fprintf(stderr, "usage: end_to_end_tests <path of zarvik.exe>\n");
    return 2;
  }
  g_program = argv[1];
  return RUN_ALL_TESTS();
}

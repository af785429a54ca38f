// Records in and out through the main window's system menu: the file
// dialogs answered through the driver, the questions and messages as they
// are asked, and what the store and the list hold afterwards.
#include "ui/record_transfer.h"
#include "res/resource.h"
#include "store/csv_export.h"
#include "store/csv_store.h"
#include "support/fault_vfs.h"
#include "support/vault_files.h"
#include "support/vault_pages.h"
#include "ui/read_failure.h"
#include "ui/ui_texts.h"
#include "ui/unfinished_exports.h"
#include "ui/user_settings.h"
#include "ui/vault_window_run.h"
#include "ui/vault_window_view.h"
#include "zarvik_settings.h"

#include <commctrl.h>
#include <commdlg.h>
#include <wtsapi32.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A record as the store keeps it: UTF-8, compared byte for byte.
struct Stored {
  std::string name, userName, password;
  bool operator==(const Stored& o) const { return name == o.name && userName == o.userName && password == o.password; }
};

void PrintTo(const Stored& r, std::ostream* out) {
  *out << '{' << r.name << " | " << r.userName << " | " << r.password << '}';
}

std::vector<Stored> StoreContents() {
  SecretRecords records;
  EXPECT_TRUE(ReadStoreRecords(&records));
  std::vector<Stored> out;
  for (const VaultRecord& r : records.records()) out.push_back({r.name, r.userName, r.password});
  return out;
}

std::vector<CString> BoxTexts() {
  std::vector<CString> texts;
  for (const MessageBoxRequest& box : DialogDriver::MessageBoxes()) texts.push_back(box.text);
  return texts;
}

CString Wide(const std::string& text) { return Utf8ToWide(text.data(), static_cast<int>(text.size())); }

// Files by their UTF-8 paths, which may hold Chinese: through the wide names.
void WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* file = _wfopen(Wide(path), L"wb");
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
}

bool ReadBytes(const std::string& path, std::string* bytes) {
  FILE* file = _wfopen(Wide(path), L"rb");
  if (file == nullptr) return false;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes->append(buffer, n);
  std::fclose(file);
  return true;
}

class RecordTransferTest : public UiTest {
 protected:
  // A vault under password holding records, left open in g_pStore.
  void MakeStore(const CString& password, const std::vector<Stored>& records) {
    CloseStore();
    g_pStore = new CPasswordStore(g_strDbPath, password);
    ASSERT_TRUE(g_pStore->WriteMarker());
    for (const Stored& r : records)
      ASSERT_GT(g_pStore->InsertRecord(Wide(r.name), Wide(r.userName), Wide(r.password)), 0);
  }

  // Runs the window; `act` works on it from its own loop, then it closes.
  void RunWithWindow(const std::function<void(HWND)>& act) {
    bool ran = false;
    driver.Then([&](HWND dlg) {
      act(dlg);
      ran = true;
      CloseDialog(dlg);
    });
    RunVaultWindow(driver);
    EXPECT_TRUE(ran) << "the window's step did not run";
  }

  // The system-menu command, as the menu sends it.
  static void Command(HWND dialog, UINT id) { ::SendMessageW(dialog, WM_SYSCOMMAND, id, 0); }
};

// ---- the system menu --------------------------------------------------------------------

// Import and export stand before the about entry; the later entries follow
// it, each group after a separator.
TEST_F(RecordTransferTest, SystemMenuHoldsTheProgramsEntriesInOrder) {
  MakeStore(L"pw", {});
  std::vector<CString> texts;
  std::vector<UINT> ids;
  RunWithWindow([&](HWND dlg) {
    HMENU system = ::GetSystemMenu(dlg, FALSE);
    const int items = ::GetMenuItemCount(system);
    int first = items;
    for (int i = 0; i < items; ++i) {
      if (::GetMenuItemID(system, i) == static_cast<UINT>(IDM_IMPORT_RECORDS)) first = i - 1;
    }
    for (int i = first; i < items; ++i) {
      wchar_t text[64] = {};
      ::GetMenuStringW(system, i, text, 64, MF_BYPOSITION);
      texts.push_back(text);
      ids.push_back(::GetMenuItemID(system, i));
    }
  });
  EXPECT_EQ((std::vector<CString>{L"", L"导入记录(&I)...", L"导出记录(&E)...", L"", L"关于 zarvik(&A)...", L"",
                                  L"从备份恢复(&R)...", L"密码体检", L"", L"锁定(&L)"}),
            texts);
  EXPECT_EQ((std::vector<UINT>{0, IDM_IMPORT_RECORDS, IDM_EXPORT_RECORDS, 0, IDM_ABOUTBOX, 0, IDM_RESTORE_BACKUP,
                               IDM_PASSWORD_REPORT, 0, IDM_LOCK_VAULT}),
            ids);
}

// ---- import ---------------------------------------------------------------------------------

// A browser's export: a record with its name, one named by its URL's host
// (its note not kept), an entry with neither user name nor password, and a
// row equal to the stored record.
constexpr const char* kChromeFile =
    "name,url,username,password,note\r\n"
    "邮箱,https://mail.example.com/,alice,pw1,\r\n"
    ",https://bank.example.cn/login,bob,\"p,w\"\"2\",a note\r\n"
    ",https://empty.example/,,,\r\n"
    "旧记录,,old,o,\r\n";
constexpr const wchar_t* kChromeQuestion =
    L"将导入2条记录。\n\n跳过：1条没有用户名和密码，1条与已有记录或前面的行相同。\n"
    L"不保存的内容：1条的备注，1条的网址。\n\n文件编码：UTF-8\n第一条记录的名称：邮箱\n\n是否导入?";

struct ImportCase {
  const char* name;
  std::string file;            // the file's bytes
  const wchar_t* keyword;      // typed into the search field first
  int answer;                  // to the question, when one is asked
  std::vector<CString> boxes;  // the texts asked, in order; %s: the file's path
  std::vector<Stored> added;   // what the store holds afterwards beyond kBefore
  std::vector<CString> list;   // the names in the list afterwards, top to bottom
};

void PrintTo(const ImportCase& c, std::ostream* out) { *out << c.name; }

const std::vector<Stored> kBefore = {{"旧记录", "old", "o"}};

// n records, each of its own.
std::string RecordLines(int n) {
  std::string lines;
  for (int i = 0; i < n; ++i) lines += "r" + std::to_string(i) + ",u,p\n";
  return lines;
}

class ImportTest : public RecordTransferTest, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(ImportTest, AsksOnceThenStoresAndShows) {
  const ImportCase& c = GetParam();
  MakeStore(L"pw", kBefore);
  const std::string file = dir.file("导入.csv");
  WriteBytes(file, c.file);
  driver.ChooseFiles({Wide(file)}).Answer({c.answer});
  std::vector<CString> list;
  HWND window = nullptr;
  RunWithWindow([&](HWND dlg) {
    window = dlg;
    SetText(dlg, IDC_SEARCH, c.keyword);
    Command(dlg, IDM_IMPORT_RECORDS);
    list = Names(ListOf(dlg));
  });

  ASSERT_EQ(1u, DialogDriver::FileDialogs().size());
  const FileDialogRequest& open = DialogDriver::FileDialogs()[0];
  EXPECT_FALSE(open.save);
  EXPECT_EQ(CString(L"导入记录"), open.title);
  EXPECT_EQ(window, open.owner);
  EXPECT_EQ(0, open.filter.Find(L"CSV 文件 (*.csv)|*.csv|所有文件 (*.*)|*.*|"));
  std::vector<CString> boxes;
  for (const CString& format : c.boxes) {
    CString text;
    text.Format(format, AsWindowsPath(Wide(file)).GetString());
    boxes.push_back(text);
  }
  EXPECT_EQ(boxes, BoxTexts());
  std::vector<Stored> stored = kBefore;
  stored.insert(stored.end(), c.added.begin(), c.added.end());
  EXPECT_EQ(stored, StoreContents());
  EXPECT_EQ(c.list, list);
}

const std::vector<Stored> kChromeAdded = {{"邮箱", "alice", "pw1"}, {"bank.example.cn", "bob", "p,w\"2"}};

INSTANTIATE_TEST_SUITE_P(
    Files, ImportTest,
    ::testing::Values(
        ImportCase{"BrowserYes",
                   kChromeFile,
                   L"",
                   IDYES,
                   {kChromeQuestion, L"已导入2条记录。"},
                   kChromeAdded,
                   {L"旧记录", L"邮箱", L"bank.example.cn"}},
        ImportCase{"BrowserNo", kChromeFile, L"", IDNO, {kChromeQuestion}, {}, {L"旧记录"}},
        ImportCase{"BrowserYesInTheKeywordsOrder",
                   kChromeFile,
                   L"BANK",
                   IDYES,
                   {kChromeQuestion, L"已导入2条记录。"},
                   kChromeAdded,
                   {L"bank.example.cn", L"旧记录", L"邮箱"}},
        ImportCase{"OneTimePasswordNotKept",
                   "url,username,password,totp,extra,name,grouping,fav\n"
                   "https://a.example/,u,p,JBSWY3DPEHPK3PXP,,A站,,0\n",
                   L"",
                   IDYES,
                   {L"将导入1条记录。\n\n不保存的内容：1条的网址，1条的一次性密码。\n\n文件编码：UTF-"
                    L"8\n第一条记录的名称：A站\n\n"
                    L"是否导入?",
                    L"已导入1条记录。"},
                   {{"A站", "u", "p"}},
                   {L"旧记录", L"A站"}},
        ImportCase{"NothingNew",
                   "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,"
                   "login_totp\n,,login,旧记录,,,0,,old,o,\n,,note,便笺,secret words,,0,,,,\n",
                   L"",
                   IDYES,
                   {L"文件里没有可以导入的新记录，什么都没有改动。\n\n跳过：1条没有用户名和密码，1条与已有记录或前面的"
                    L"行相同。"},
                   {},
                   {L"旧记录"}},
        ImportCase{
            "UnclosedQuote",
            "name,url,username,password,note\na,,u,p,\nb,,u2,\"open\n",
            L"",
            IDYES,
            {L"不能导入这个文件：\n%s\n\n第3行开始的引号到文件末尾都没有结束，文件可能不完整。\n\n没有导入任何记录。"},
            {},
            {L"旧记录"}},
        ImportCase{"ExtraField",
                   "name,url,username,password,note\na,,u,p,\nb,,u,p,,extra\n",
                   L"",
                   IDYES,
                   {L"不能导入这个文件：\n%s\n\n第3行的字段比标题行多，分不清各个字段是什么。\n\n没有导入任何记录。"},
                   {},
                   {L"旧记录"}},
        ImportCase{"UnknownHeader",
                   "\n\ntitle,login,secret\na,b,c\n",
                   L"",
                   IDYES,
                   {L"不能导入这个文件：\n%s\n\n第3行（标题行）里没有密码列。\n\n"
                    L"密码列的列名可以是：password, login_password\n\n没有导入任何记录。"},
                   {},
                   {L"旧记录"}},
        // Chrome's two accounts of one site, and a name a stored record bears,
        // in a GB18030 file: the question names the encoding and the first name.
        ImportCase{"NamesMadeUniqueInGb18030",
                   "name,url,username,password\r\n\xbe\xc9\xbc\xc7\xc2\xbc,,old2,x\r\n"
                   "ovh.com,https://ovh.com/,a,1\r\novh.com,https://ovh.com/,b,\"2 \"\r\n",
                   L"",
                   IDYES,
                   {L"将导入3条记录。\n\n不保存的内容：2条的网址。\n2条记录的名称已经有别的记录在用，已在名称后面加上用"
                    L"户名或编号。\n\n"
                    L"文件编码：GB18030\n第一条记录的名称：旧记录 (old2)\n\n是否导入?",
                    L"已导入3条记录。"},
                   {{"旧记录 (old2)", "old2", "x"}, {"ovh.com", "a", "1"}, {"ovh.com (b)", "b", "2 "}},
                   {L"旧记录", L"旧记录 (old2)", L"ovh.com", L"ovh.com (b)"}},
        // A UTF-8 export with a Latin-1 byte in it is not read as GB18030.
        ImportCase{"Utf8WithALatin1Byte",
                   "name,url,username,password\r\n邮箱,,张三,密码abc123\r\n邮箱2,,李四,p\xe4ssword\r\n",
                   L"",
                   IDYES,
                   {L"不能导入这个文件：\n%s\n\n第3行有不是UTF-8编码的字节，而文件的其他部分是UTF-8编码，"
                    L"照这样读出来的文字会是错的。请把文件另存为UTF-8编码后再导入。\n\n没有导入任何记录。"},
                   {},
                   {L"旧记录"}},
        // Dashlane's older export: no header line.
        ImportCase{"NoHeaderLine",
                   "\"Shop\",\"https://shop.example.com\",\"jo\",\"pw\",\"\"\n",
                   L"",
                   IDYES,
                   {L"不能导入这个文件：\n%s\n\n第1行（标题行）里没有用户名列和密码列。\n\n"
                    L"用户名列的列名可以是：username, login_username, login name, user name, login, user, email, "
                    L"e-mail\n密码列的列名可以是：password, login_password\n\n"
                    L"文件的第一行不是标题行（列名）。请在文件最前面加上一行标题，按各列的顺序写出列名，例如：\n"
                    L"name,url,username,password\n\n没有导入任何记录。"},
                   {},
                   {L"旧记录"}},
        ImportCase{"TooManyRecords",
                   "name,username,password\n" + RecordLines(100001),
                   L"",
                   IDYES,
                   {L"不能导入这个文件：\n%s\n\n文件里的记录超过100000条（第100002行起超出），不是密码的导出文件。"
                    L"一次最多导入100000条记录。\n\n没有导入任何记录。"},
                   {},
                   {L"旧记录"}},
        ImportCase{"TooManyFields",
                   "name,username,password\na,b,c" + std::string(498, ',') + "\n",
                   L"",
                   IDYES,
                   {L"不能导入这个文件：\n%s\n\n第2行的字段超过500个，不是密码的导出文件。一行最多500个字段。\n\n"
                    L"没有导入任何记录。"},
                   {},
                   {L"旧记录"}},
        ImportCase{"NotText",
                   std::string("name,url,username,password\n\0,,,\n", 32),
                   L"",
                   IDYES,
                   {L"不能导入这个文件：\n%s\n\n文件不是文本（CSV）文件。\n\n没有导入任何记录。"},
                   {},
                   {L"旧记录"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An edit under way when the import begins ends as Esc ends it: nothing of it
// is stored, and no question about it is asked.
TEST_F(RecordTransferTest, ImportEndsAnOpenCellEditWithoutStoringIt) {
  MakeStore(L"pw", kBefore);
  const std::string file = dir.file("a.csv");
  WriteBytes(file, "name,username,password\n新,n,p\n");
  driver.ChooseFiles({Wide(file)}).Answer({IDYES});
  bool editorShown = false;
  HWND editorAfter = nullptr;
  driver
      .Then([](HWND dlg) {
        const RECT cell = CellRect(ListOf(dlg), 0, 0);
        PostClick(ListOf(dlg), POINT{cell.left + 5, (cell.top + cell.bottom) / 2}, false);
      })
      .ThenOnSame([&](HWND dlg) {
        const HWND editor = VisibleEditor(dlg);
        editorShown = editor != nullptr;
        ::SetWindowTextW(editor, L"改过的名称");
        Command(dlg, IDM_IMPORT_RECORDS);
        editorAfter = VisibleEditor(dlg);
        CloseDialog(dlg);
      });
  RunVaultWindow(driver);
  EXPECT_TRUE(editorShown);
  EXPECT_EQ(nullptr, editorAfter);
  EXPECT_EQ((std::vector<CString>{L"将导入1条记录。\n\n文件编码：UTF-8\n第一条记录的名称：新\n\n是否导入?",
                                  L"已导入1条记录。"}),
            BoxTexts());
  EXPECT_EQ((std::vector<Stored>{{"旧记录", "old", "o"}, {"新", "n", "p"}}), StoreContents());
}

// A store that no longer writes (a damaged vault whose rescue was declined)
// takes no import, and no file is asked for.
TEST_F(RecordTransferTest, ImportIntoAStoreThatStoppedWritingStoresNothing) {
  MakeStore(L"pw", kBefore);
  g_pStore->StopWriting();
  const std::string file = dir.file("a.csv");
  WriteBytes(file, "name,username,password\n新,n,p\n");
  driver.ChooseFiles({Wide(file)}).Answer({IDYES});
  RunWithWindow([&](HWND dlg) { Command(dlg, IDM_IMPORT_RECORDS); });
  EXPECT_TRUE(DialogDriver::FileDialogs().empty());
  EXPECT_EQ((std::vector<CString>{kImportWritingStoppedMessage}), BoxTexts());
  EXPECT_EQ(kBefore, StoreContents());
}

// A disk that takes no write: the one transaction stores nothing, the list
// shows the store as it is, and the message says that nothing was imported.
TEST_F(RecordTransferTest, ImportThatTheDiskRefusesStoresNothing) {
  installFaultVfs();
  struct UsualLayer {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    ~UsualLayer() {
      delete g_pStore;
      g_pStore = nullptr;
      sqlite3_vfs_register(vfs, 1);
    }
  } usual;
  sqlite3_vfs_register(sqlite3_vfs_find(kFaultyCodecVfs), 1);
  MakeStore(L"pw", kBefore);
  const std::string file = dir.file("a.csv");
  WriteBytes(file, "name,username,password\n新,n,p\n");
  driver.ChooseFiles({Wide(file)}).Answer({IDYES});
  std::vector<CString> list;
  bool fired = false;
  RunWithWindow([&](HWND dlg) {
    armFault(FaultMode::kDiskFull, 1);
    Command(dlg, IDM_IMPORT_RECORDS);
    fired = faultFired();
    disarmFault();
    list = Names(ListOf(dlg));
  });
  EXPECT_TRUE(fired);
  EXPECT_EQ((std::vector<CString>{L"将导入1条记录。\n\n文件编码：UTF-8\n第一条记录的名称：新\n\n是否导入?",
                                  kImportFailedMessage}),
            BoxTexts());
  EXPECT_EQ((std::vector<CString>{L"旧记录"}), list);
  EXPECT_EQ(kBefore, StoreContents());
}

// ---- a file another program holds ------------------------------------------------------

struct BusyCase {
  const char* name;
  UINT command;
  CString box;  // the message, once the wait for the file ran out
};

void PrintTo(const BusyCase& c, std::ostream* out) { *out << c.name; }

class BusyTest : public RecordTransferTest, public ::testing::WithParamInterface<BusyCase> {};

// While another connection holds the file, neither command changes or
// writes anything: they say that the file cannot be read just now.
TEST_P(BusyTest, SaysTheFileCannotBeReadNowAndChangesNothing) {
  const BusyCase& c = GetParam();
  MakeStore(L"pw", kBefore);
  const std::string file = dir.file("a.csv");
  WriteBytes(file, "name,username,password\n新,n,p\n");
  const std::string out = dir.file("out.csv");
  driver.ChooseFiles({Wide(c.command == IDM_IMPORT_RECORDS ? file : out)}).Answer({IDYES});
  sqlite3* other = openWithKey(DbFile(), "pw");
  driver
      .Then([&](HWND dlg) {
        // Once the window has read the list.
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr));
        Command(dlg, c.command);
        CloseDialog(dlg);
      })
      .Then([](HWND dlg) {
        SetText(dlg, IDC_EXPORT_PASSWORD, L"pw");
        Click(dlg, IDOK);
      });
  RunVaultWindow(driver);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ((std::vector<CString>{c.box}), BoxTexts());
  EXPECT_EQ(kBefore, StoreContents());
  std::string bytes;
  EXPECT_FALSE(ReadBytes(out, &bytes));
}

INSTANTIATE_TEST_SUITE_P(Commands, BusyTest,
                         ::testing::Values(BusyCase{"Import", IDM_IMPORT_RECORDS, kUnreadableNowMessage},
                                           BusyCase{"Export", IDM_EXPORT_RECORDS, kExportUnreadableMessage}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- export ---------------------------------------------------------------------------------

const std::vector<Stored> kExported = {
    {"邮箱", "alice@example.com", "p,w\"1"}, {"银行", "张三", "两行\r\n密码"}, {"空格", "u", " 前后空格 "}};

struct ExportCase {
  const char* name;
  const wchar_t* vaultPassword;
  const wchar_t* typed;  // into the password dialog; null: the dialog is cancelled
  bool written;
  CString box;         // the message afterwards (%s: the file's path; empty: none)
  bool waits = false;  // the password is wrong: the dialog stays open, waiting a second
};

void PrintTo(const ExportCase& c, std::ostream* out) { *out << c.name; }

class ExportTest : public RecordTransferTest, public ::testing::WithParamInterface<ExportCase> {};

constexpr const wchar_t* kExported3 = L"已把3条记录导出到：\n%s\n\n这个文件里的密码都是明文。用完后请立即删除它。";

TEST_P(ExportTest, AsksForTheLoginPasswordThenWrites) {
  const ExportCase& c = GetParam();
  MakeStore(c.vaultPassword, kExported);
  const std::string file = dir.file("导出.csv");
  driver.ChooseFiles({Wide(file)});
  CString caption;
  bool warned = false;
  HWND window = nullptr;
  driver
      .Then([&](HWND dlg) {
        window = dlg;
        Command(dlg, IDM_EXPORT_RECORDS);
        CloseDialog(dlg);
      })
      .Then([&](HWND dlg) {
        caption = WindowText(dlg);
        for (HWND child = ::GetWindow(dlg, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
          if (WindowText(child).Find(L"明文") >= 0 && WindowText(child).Find(L"删除") >= 0) warned = true;
        }
        EXPECT_EQ(::GetDlgItem(dlg, IDC_EXPORT_PASSWORD), ::GetFocus());
        if (c.typed == nullptr) {
          CloseDialog(dlg);
          return;
        }
        SetText(dlg, IDC_EXPORT_PASSWORD, c.typed);
        Click(dlg, IDOK);
        if (!c.waits) return;
        EXPECT_FALSE(IsEnabled(dlg, IDOK));
        EXPECT_FALSE(IsEnabled(dlg, IDC_EXPORT_PASSWORD));
        EXPECT_EQ(CString(), GetText(dlg, IDC_EXPORT_PASSWORD));  // the wrong password is not kept
        EXPECT_EQ(CString(L"登录密码不正确，请等待1秒后重试。还可以尝试6次，再输错保险箱将锁定。"),
                  GetText(dlg, IDC_EXPORT_STATUS));
        CloseDialog(dlg);
      });
  RunVaultWindow(driver);
  EXPECT_EQ(CString(L"导出记录"), caption);
  EXPECT_TRUE(warned);

  std::vector<CString> boxes;
  if (!c.box.IsEmpty()) {
    CString text;
    text.Format(c.box, AsWindowsPath(Wide(file)).GetString());
    boxes.push_back(text);
  }
  EXPECT_EQ(boxes, BoxTexts());
  std::string bytes;
  EXPECT_EQ(c.written, ReadBytes(file, &bytes));
  EXPECT_EQ(c.written ? 1u : 0u, DialogDriver::FileDialogs().size());
  if (c.written) {
    const FileDialogRequest& save = DialogDriver::FileDialogs()[0];
    EXPECT_TRUE(save.save);
    EXPECT_EQ(CString(L"导出记录"), save.title);
    EXPECT_EQ(window, save.owner);
    EXPECT_EQ(CString(L"zarvik-导出.csv"), save.fileName);
    EXPECT_EQ(CString(L"csv"), save.extension);
    EXPECT_TRUE(save.flags & OFN_OVERWRITEPROMPT);
    SecretRecords records;
    ASSERT_TRUE(ReadStoreRecords(&records));
    SecretBytes expected;
    BuildCsvExport(records.records(), &expected);
    EXPECT_EQ(expected.str(), bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, ExportTest,
    ::testing::Values(ExportCase{"RightPassword", L"pw", L"pw", true, kExported3},
                      ExportCase{"RightPasswordWithSpaces", L"pw", L"  pw\t", true, kExported3},
                      ExportCase{"EmptyForTheBuiltInPassword", ZARVIK_DEFAULT_PASSWORD, L"", true, kExported3},
                      ExportCase{"WrongPassword", L"pw", L"pW", false, CString(), true},
                      ExportCase{"EmptyIsNotThisPassword", L"pw", L"", false, CString(), true},
                      ExportCase{"TooLong", L"pw", L"pwpwpwpwpwpwpwpwpwpwpwpwpwpwpwpwpw", false, CString(), true},
                      ExportCase{"Cancelled", L"pw", nullptr, false, CString()}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the export's password: the login's waits, and the seventh wrong one locks -------

// The waits the export's password dialogs started (the main window's own
// timers left out), in order.
std::vector<UINT> ExportWaits(HWND main) {
  std::vector<UINT> waits;
  for (const auto& timer : DialogDriver::Timers()) {
    if (timer.window != main && timer.id == 1) waits.push_back(timer.elapse);
  }
  return waits;
}

// Wrong passwords, each wait ended by its timer; Enter during a wait does nothing.
void TypeWrong(HWND dialog, int tries) {
  for (int i = 0; i < tries; ++i) {
    SetText(dialog, IDC_EXPORT_PASSWORD, L"wrong");
    Click(dialog, IDOK);
    EXPECT_FALSE(IsEnabled(dialog, IDOK));
    Click(dialog, IDOK);
    ::SendMessageW(dialog, WM_TIMER, 1, 0);
    EXPECT_TRUE(IsEnabled(dialog, IDOK));
    EXPECT_TRUE(IsEnabled(dialog, IDC_EXPORT_PASSWORD));
  }
}

TEST_F(RecordTransferTest, WrongExportPasswordsCountAcrossDialogsAndTheSeventhLocksTheVault) {
  MakeStore(L"pw", kBefore);
  HWND main = nullptr;
  bool lockedAfter = false;
  driver
      .Then([&](HWND dlg) {
        main = dlg;
        Command(dlg, IDM_EXPORT_RECORDS);
        Command(dlg, IDM_EXPORT_RECORDS);
        lockedAfter = !::IsWindowVisible(dlg) && g_pStore == nullptr;
      })
      .Then([](HWND dlg) {
        TypeWrong(dlg, 3);
        CloseDialog(dlg);
      })
      .Then([](HWND dlg) {
        EXPECT_EQ(CString(), GetText(dlg, IDC_EXPORT_STATUS));
        TypeWrong(dlg, 3);
        EXPECT_EQ(CString(L"登录密码不正确，请等待32秒后重试。还可以尝试1次，再输错保险箱将锁定。"),
                  GetText(dlg, IDC_EXPORT_STATUS));
        SetText(dlg, IDC_EXPORT_PASSWORD, L"wrong");
        Click(dlg, IDOK);
      })
      .Then([](HWND dlg) {
        EXPECT_NE(nullptr, ::GetDlgItem(dlg, IDC_LOGIN_PASSWORD)) << "the login after the lock";
        EXPECT_EQ(CString(L"已锁定：导出前登录密码连续输错7次。"), GetText(dlg, IDC_LOGIN_STATUS));
        SetText(dlg, IDC_LOGIN_PASSWORD, L"pw");
        Click(dlg, IDOK);
      })
      .ThenOn(main,
              [](HWND dlg) {
                // The unlock starts the count afresh: one wrong password waits a second.
                Command(dlg, IDM_EXPORT_RECORDS);
                CloseDialog(dlg);
              })
      .Then([](HWND dlg) {
        SetText(dlg, IDC_EXPORT_PASSWORD, L"wrong");
        Click(dlg, IDOK);
        CloseDialog(dlg);
      });
  RunVaultWindow(driver);
  EXPECT_TRUE(lockedAfter);
  EXPECT_EQ((std::vector<UINT>{1000, 2000, 4000, 8000, 16000, 32000, 1000}), ExportWaits(main));
  EXPECT_EQ((std::vector<CString>{kExportTooManyTriesMessage}), BoxTexts());
  EXPECT_TRUE(DialogDriver::FileDialogs().empty());
}

// A lock starts the count afresh too: the login counts its own, and after
// the unlock one wrong export password waits a second again.
TEST_F(RecordTransferTest, ALockStartsTheExportCountAfresh) {
  MakeStore(L"pw", kBefore);
  HWND main = nullptr;
  driver
      .Then([&](HWND dlg) {
        main = dlg;
        Command(dlg, IDM_EXPORT_RECORDS);
        ::SendMessageW(dlg, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
      })
      .Then([](HWND dlg) {
        TypeWrong(dlg, 2);
        CloseDialog(dlg);
      })
      .Then([](HWND dlg) {
        EXPECT_NE(nullptr, ::GetDlgItem(dlg, IDC_LOGIN_PASSWORD)) << "the login after the lock";
        SetText(dlg, IDC_LOGIN_PASSWORD, L"pw");
        Click(dlg, IDOK);
      })
      .ThenOn(main,
              [](HWND dlg) {
                Command(dlg, IDM_EXPORT_RECORDS);
                CloseDialog(dlg);
              })
      .Then([](HWND dlg) {
        TypeWrong(dlg, 1);
        CloseDialog(dlg);
      });
  RunVaultWindow(driver);
  EXPECT_EQ((std::vector<UINT>{1000, 2000, 1000}), ExportWaits(main));
}

// "In a row": the right password starts the count afresh.
TEST_F(RecordTransferTest, TheRightExportPasswordStartsTheCountAfresh) {
  MakeStore(L"pw", kBefore);
  driver.ChooseFiles({CString()});
  HWND main = nullptr;
  driver
      .Then([&](HWND dlg) {
        main = dlg;
        Command(dlg, IDM_EXPORT_RECORDS);
        Command(dlg, IDM_EXPORT_RECORDS);
        CloseDialog(dlg);
      })
      .Then([](HWND dlg) {
        TypeWrong(dlg, 2);
        SetText(dlg, IDC_EXPORT_PASSWORD, L"pw");
        Click(dlg, IDOK);
      })
      .Then([](HWND dlg) {
        TypeWrong(dlg, 1);
        CloseDialog(dlg);
      });
  RunVaultWindow(driver);
  EXPECT_EQ((std::vector<UINT>{1000, 2000, 1000}), ExportWaits(main));
  EXPECT_EQ(1u, DialogDriver::FileDialogs().size());
}

// Closing the dialog does not end the wait: the next one opens waiting for the rest.
TEST_F(RecordTransferTest, AnExportDialogOpenedDuringAWaitWaitsForTheRest) {
  MakeStore(L"pw", kBefore);
  HWND main = nullptr;
  bool waiting = false;
  driver
      .Then([&](HWND dlg) {
        main = dlg;
        Command(dlg, IDM_EXPORT_RECORDS);
        Command(dlg, IDM_EXPORT_RECORDS);
        CloseDialog(dlg);
      })
      .Then([](HWND dlg) {
        SetText(dlg, IDC_EXPORT_PASSWORD, L"wrong");
        Click(dlg, IDOK);
        CloseDialog(dlg);
      })
      .Then([&](HWND dlg) {
        waiting = !IsEnabled(dlg, IDOK) && !IsEnabled(dlg, IDC_EXPORT_PASSWORD);
        EXPECT_EQ(CString(L"登录密码不正确，请等待1秒后重试。还可以尝试6次，再输错保险箱将锁定。"),
                  GetText(dlg, IDC_EXPORT_STATUS));
        ::SendMessageW(dlg, WM_TIMER, 1, 0);
        EXPECT_TRUE(IsEnabled(dlg, IDOK));
        CloseDialog(dlg);
      });
  RunVaultWindow(driver);
  EXPECT_TRUE(waiting);
  const std::vector<UINT> waits = ExportWaits(main);
  ASSERT_EQ(2u, waits.size());
  EXPECT_EQ(1000u, waits[0]);
  EXPECT_GT(waits[1], 0u);
  EXPECT_LE(waits[1], 1000u);
}

// ---- a vault damaged while the window is open -------------------------------------------

class DamagedTransferTest : public RecordTransferTest, public ::testing::WithParamInterface<UINT> {};

// The read of every record meets the damage: it is told as the window tells
// it, with the copy kept and the rescue offered, not as a busy file.
TEST_P(DamagedTransferTest, TellsTheDamageAsTheWindowDoes) {
  std::vector<Stored> records;
  for (int i = 0; i < 150; ++i) records.push_back({"记录" + std::to_string(i), "user", "secret"});
  MakeStore(L"pw", records);
  const int leaf = middleLeaf(mapPages(DbFile(), "pw"))->first;
  const std::string file = dir.file("a.csv");
  WriteBytes(file, "name,username,password\n新,n,p\n");
  const std::string out = dir.file("out.csv");
  driver.ChooseFiles({Wide(GetParam() == IDM_IMPORT_RECORDS ? file : out), Wide(out)}).Answer({IDNO});
  driver
      .Then([&](HWND dlg) {
        // The store opens again on the damaged file, its cache of pages gone.
        CloseStore();
        damagePage(DbFile(), leaf);
        g_pStore = new CPasswordStore(g_strDbPath, L"pw");
        Command(dlg, GetParam());
        if (GetParam() == IDM_EXPORT_RECORDS) Command(dlg, IDM_EXPORT_RECORDS);
        CloseDialog(dlg);
      })
      .Then([](HWND dlg) {
        SetText(dlg, IDC_EXPORT_PASSWORD, L"pw");
        Click(dlg, IDOK);
      })
      .Then([](HWND dlg) {
        SetText(dlg, IDC_EXPORT_PASSWORD, L"pw");
        Click(dlg, IDOK);
      });
  RunVaultWindow(driver);
  const std::vector<CString> boxes = BoxTexts();
  ASSERT_LE(1u, boxes.size());
  EXPECT_EQ(0, boxes[0].Find(L"密码文件已损坏，有些记录读不出来。")) << boxes[0];
  // Asked once; a second export is told that the file reads no longer.
  if (GetParam() == IDM_EXPORT_RECORDS) {
    EXPECT_EQ((std::vector<CString>{boxes[0], kExportWritingStoppedMessage}), boxes);
  } else {
    EXPECT_EQ(1u, boxes.size());
  }
  std::string bytes;
  EXPECT_FALSE(ReadBytes(out, &bytes));
}

INSTANTIATE_TEST_SUITE_P(Commands, DamagedTransferTest, ::testing::Values(IDM_IMPORT_RECORDS, IDM_EXPORT_RECORDS),
                         [](const auto& info) { return info.param == IDM_IMPORT_RECORDS ? "Import" : "Export"; });

// ---- no plain text left behind ----------------------------------------------------------

// The start of an export, as its unfinished file holds it.
const std::string kExportStart = "\xEF\xBB\xBFname,url,username,password,note\r\nbank,,alice,secret,\r\n";

void Note(const std::vector<std::string>& paths) {
  std::wstring text;
  for (const std::string& path : paths) text += std::wstring(Wide(path).GetString()) + L'\0';
  text += L'\0';
  ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kUnfinishedExportsValue, REG_MULTI_SZ,
                                             text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t))));
}

bool Noted() {
  DWORD size = 0;
  return ::RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kUnfinishedExportsValue, RRF_RT_ANY, nullptr, nullptr,
                        &size) == ERROR_SUCCESS;
}

struct Unfinished {
  const char* name;
  const char* file;     // its name in the folder
  std::string content;  // what it holds
  bool erased;          // overwritten and removed; else left as it was
};

void PrintTo(const Unfinished& c, std::ostream* out) { *out << c.name; }

class UnfinishedExportTest : public RecordTransferTest, public ::testing::WithParamInterface<Unfinished> {
 protected:
  // Runs the export until its password dialog, which is cancelled.
  void ExportCancelled() {
    driver
        .Then([](HWND dlg) {
          Command(dlg, IDM_EXPORT_RECORDS);
          CloseDialog(dlg);
        })
        .Then([](HWND dlg) { CloseDialog(dlg); });
    RunVaultWindow(driver);
  }

  ~UnfinishedExportTest() override { ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kUnfinishedExportsValue); }
};

// A file noted by an export that never finished: the next export overwrites
// it (a second name of the same file sees the zeros) and removes it, when it
// is ours; anything else under a noted name is left alone. Either way the
// note goes.
TEST_P(UnfinishedExportTest, TheNextExportErasesItWhenItIsOurs) {
  const Unfinished& c = GetParam();
  MakeStore(L"pw", kBefore);
  const std::string path = dir.file(c.file);
  const std::string witness = dir.file("witness");
  WriteBytes(path, c.content);
  ASSERT_TRUE(::CreateHardLinkW(Wide(witness), Wide(path), nullptr));
  Note({path});
  ExportCancelled();
  std::string seen;
  ASSERT_TRUE(ReadBytes(witness, &seen));
  std::string left;
  EXPECT_EQ(!c.erased, ReadBytes(path, &left));
  EXPECT_EQ(c.erased ? std::string(c.content.size(), '\0') : c.content, seen);
  EXPECT_FALSE(Noted());
  EXPECT_TRUE(BoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, UnfinishedExportTest,
                         ::testing::Values(Unfinished{"Begun", "导出.csv.partial", kExportStart, true},
                                           Unfinished{"BegunUnderALaterName", "导出.csv.partial-3", kExportStart, true},
                                           Unfinished{"HeaderCutShort", "a.csv.partial", kExportStart.substr(0, 10),
                                                      true},
                                           Unfinished{"SomethingElseNow", "a.csv.partial", "my own notes", false},
                                           Unfinished{"NotAnUnfinishedName", "a.csv", kExportStart, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// One that cannot be removed (read-only) is named, stays noted, and goes at a later try.
using UnfinishedLeftTest = UnfinishedExportTest;

TEST_F(UnfinishedLeftTest, AnUnfinishedExportThatCannotBeRemovedIsNamed) {
  MakeStore(L"pw", kBefore);
  const std::string path = dir.file("a.csv.partial");
  WriteBytes(path, kExportStart);
  ASSERT_TRUE(::SetFileAttributesW(Wide(path), FILE_ATTRIBUTE_READONLY));
  Note({path});
  ExportCancelled();
  CString text;
  text.Format(kUnfinishedExportLeftMessage, AsWindowsPath(Wide(path)).GetString());
  EXPECT_EQ((std::vector<CString>{text}), BoxTexts());
  EXPECT_TRUE(Noted());
  ::SetFileAttributesW(Wide(path), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(EraseUnfinishedExports().empty());
  EXPECT_FALSE(Noted());
  std::string bytes;
  EXPECT_FALSE(ReadBytes(path, &bytes));
  ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kUnfinishedExportsValue);
}

// A rename that fails (a folder bears the chosen name) leaves no file and
// no note, and the message says nothing was written.
TEST_F(RecordTransferTest, AnExportWhoseRenameFailsLeavesNoFile) {
  MakeStore(L"pw", kExported);
  const std::string target = dir.file("out.csv");
  ASSERT_TRUE(::CreateDirectoryW(Wide(target), nullptr));
  WriteBytes(target + "/inside", "i");
  driver.ChooseFiles({Wide(target)});
  driver
      .Then([&](HWND dlg) {
        Command(dlg, IDM_EXPORT_RECORDS);
        CloseDialog(dlg);
      })
      .Then([](HWND dlg) {
        SetText(dlg, IDC_EXPORT_PASSWORD, L"pw");
        Click(dlg, IDOK);
      });
  RunVaultWindow(driver);
  CString text;
  text.Format(kExportNotWrittenMessage, AsWindowsPath(Wide(target)).GetString());
  EXPECT_EQ((std::vector<CString>{text}), BoxTexts());
  std::string bytes;
  EXPECT_FALSE(ReadBytes(target + ".partial", &bytes));
  EXPECT_FALSE(Noted());
}

// ---- round trip -------------------------------------------------------------------------------

// Export, then import into an empty vault: the same records, byte for byte.
TEST_F(RecordTransferTest, ExportThenImportIntoAnEmptyVaultGivesTheSameRecords) {
  const std::vector<Stored> records = {{"邮箱", "alice@example.com", "p,w\"1"},
                                       {"银行 \"网银\"", "张三,李四", "两行\r\n密码"},
                                       {"空格", "u", " 前后空格 "},
                                       {"𠀀生僻字", "", "只有密码"},
                                       {"只有用户名", "user", ""}};
  MakeStore(L"pw", records);
  const std::string file = dir.file("roundtrip.csv");
  driver.ChooseFiles({Wide(file)});
  driver
      .Then([&](HWND dlg) {
        Command(dlg, IDM_EXPORT_RECORDS);
        CloseDialog(dlg);
      })
      .Then([](HWND dlg) {
        SetText(dlg, IDC_EXPORT_PASSWORD, L"pw");
        Click(dlg, IDOK);
      });
  RunVaultWindow(driver);
  ASSERT_EQ(1u, BoxTexts().size());

  CloseStore();
  ASSERT_EQ(0, std::remove(DbFile().c_str()));
  MakeStore(L"另一个", {});
  driver.ChooseFiles({Wide(file)}).Answer({IDYES});
  RunWithWindow([&](HWND dlg) { Command(dlg, IDM_IMPORT_RECORDS); });
  EXPECT_EQ(CString(L"已导入5条记录。"), BoxTexts().back());
  EXPECT_EQ(records, StoreContents());
}

}  // namespace

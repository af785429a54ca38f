// The record rules of the main window's cell editors, driven through the
// real window: an edit begun by the editor's message, text typed into the
// editor, Enter pressed through the modal loop, questions answered.
#include "ui/record_commit.h"
#include "framework/message_box.h"
#include "res/resource.h"
#include "support/vault_files.h"
#include "ui/cell_edit.h"
#include "ui/record_texts.h"
#include "ui/ui_fixture.h"
#include "ui/ui_texts.h"
#include "ui/vault_dlg.h"

#include <array>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace {

const CString kAuto = L"随机的密码名称1700000000";
const wchar_t* const M7 = kListMask;
const wchar_t* const M6 = kEditMask;
const wchar_t* const P0 = kPlaceholders[0];
const wchar_t* const P1 = kPlaceholders[1];
const wchar_t* const P2 = kPlaceholders[2];

time_t FixedClock() { return 1700000000; }

using Row = std::array<CString, 3>;

// Yes/No questions take the next answer (No when none is left); every box is recorded.
std::deque<int> g_answers;
std::vector<CString> g_boxes;
std::function<void()> g_whileAsked;  // runs once, while the next box waits

int AnswerBox(const MessageBoxRequest& request) {
  g_boxes.push_back(request.text);
  if (g_whileAsked) std::exchange(g_whileAsked, nullptr)();
  if ((request.type & MB_TYPEMASK) != MB_YESNO) return IDOK;
  if (g_answers.empty()) return IDNO;
  const int answer = g_answers.front();
  g_answers.pop_front();
  return answer;
}

HWND EditorOf(CVaultDlg& window, int column) { return FindCellEditor(&window.m_list, column)->m_hWnd; }

bool AnyEditorShown(CVaultDlg& window) {
  for (int column = 0; column < 3; ++column) {
    if (::IsWindowVisible(EditorOf(window, column))) return true;
  }
  return false;
}

void BeginEdit(CVaultDlg& window, int row, int column) {
  ::PostMessageW(EditorOf(window, column), WM_BEGINCELLEDIT, row, column);
  PumpQueued(window.m_hWnd);
}

// One person's edit: the cell opens, the text is typed over it, Enter.
struct Edit {
  int row;  // -1: press the add-record button instead
  int column;
  const wchar_t* text;
};

void Perform(CVaultDlg& window, const Edit& edit) {
  if (edit.row < 0) {
    Click(window.m_hWnd, IDC_ADD_RECORD);
    return;
  }
  BeginEdit(window, edit.row, edit.column);
  const HWND editor = EditorOf(window, edit.column);
  ::SetWindowTextW(editor, edit.text);
  ::PostMessageW(editor, WM_KEYDOWN, VK_RETURN, 0);
  PumpQueued(window.m_hWnd);
}

std::vector<Row> ListRows(CVaultDlg& window) {
  std::vector<Row> rows;
  for (int r = 0; r < window.m_list.GetItemCount(); ++r) {
    rows.push_back({window.m_list.GetItemText(r, 0), window.m_list.GetItemText(r, 1), window.m_list.GetItemText(r, 2)});
  }
  return rows;
}

std::vector<Row> StoredRecords() {
  CStringArray cells;
  g_pStore->ListRecords(cells);
  std::vector<Row> records;
  for (int i = 0; i + 3 < cells.GetSize(); i += 4) records.push_back({cells[i + 1], cells[i + 2], cells[i + 3]});
  return records;
}

const std::vector<Row> kInitial = {{L"alpha", L"u1", L"p1"}, {L"beta", L"u2", L"p2"}, {L"gamma", L"u3", L"p3"}};
const std::vector<Row> kInitialList = {{L"alpha", M7, M7}, {L"beta", M7, M7}, {L"gamma", M7, M7}};

std::vector<Row> Plus(std::vector<Row> rows, std::initializer_list<Row> more) {
  rows.insert(rows.end(), more);
  return rows;
}

class RecordCommitTest : public UiTest {
 protected:
  RecordCommitTest() {
    g_pStore = new CPasswordStore(g_strDbPath, L"pw");
    g_pStore->WriteMarker();
    for (const Row& r : kInitial) g_pStore->InsertRecord(r[0], r[1], r[2]);
    SetRecordClock(FixedClock);
    AfxSetMessageBoxHook(AnswerBox);
    g_answers.clear();
    g_boxes.clear();
    g_whileAsked = nullptr;
  }
  ~RecordCommitTest() override { SetRecordClock(nullptr); }

  // Runs the main window with `body`, then closes it.
  void WithWindow(const std::function<void(CVaultDlg&)>& body) {
    CVaultDlg window;
    driver.Then([&](HWND dialog) {
      PumpQueued(dialog);
      body(window);
      CloseDialog(dialog);
    });
    window.DoModal();
    ASSERT_EQ(0u, driver.Pending());
  }
};

struct CommitCase {
  const char* name;
  bool newRecordRow;  // the add-record button is pressed first
  std::vector<Edit> edits;
  std::vector<int> answers;
  std::vector<CString> boxes;  // every message box, in order
  std::vector<Row> stored;     // the store afterwards
  std::vector<Row> listed;     // the list afterwards (reloads done)
};

void PrintTo(const CommitCase& c, std::ostream* out) { *out << c.name; }

class CommitRulesTest : public RecordCommitTest, public ::testing::WithParamInterface<CommitCase> {};

TEST_P(CommitRulesTest, EditEndsAsTheRulesSay) {
  const CommitCase& c = GetParam();
  g_answers.assign(c.answers.begin(), c.answers.end());
  WithWindow([&](CVaultDlg& window) {
    if (c.newRecordRow) Click(window.m_hWnd, IDC_ADD_RECORD);
    for (const Edit& edit : c.edits) Perform(window, edit);
    EXPECT_EQ(c.listed, ListRows(window));
  });
  EXPECT_EQ(c.boxes, g_boxes);
  EXPECT_TRUE(g_answers.empty()) << "questions not asked";
  EXPECT_EQ(c.stored, StoredRecords());
}

const Row kNewRow = {P0, P1, P2};

INSTANTIATE_TEST_SUITE_P(
    Rules, CommitRulesTest,
    ::testing::Values(
        CommitCase{"trimmed_name",
                   false,
                   {{0, 0, L"  delta\u3000"}},
                   {IDYES},
                   {L"确认修改\"alpha\"到\"delta\"么?"},
                   {{L"delta", L"u1", L"p1"}, kInitial[1], kInitial[2]},
                   {{L"delta", M7, M7}, kInitialList[1], kInitialList[2]}},
        CommitCase{
            "cleared_name_of_new_record_row", true, {{3, 0, L" "}}, {}, {}, kInitial, Plus(kInitialList, {kNewRow})},
        CommitCase{"cleared_name_yes_deletes_and_reloads",
                   true,
                   {{1, 0, L""}},
                   {IDYES},
                   {L"确认删除\"beta\"么?"},
                   {kInitial[0], kInitial[2]},
                   {kInitialList[0], kInitialList[2]}},
        CommitCase{"cleared_name_no", false, {{1, 0, L""}}, {IDNO}, {L"确认删除\"beta\"么?"}, kInitial, kInitialList},
        CommitCase{
            "duplicate_name", false, {{0, 0, L"gamma "}}, {}, {L"名称和3行的相同，请修改!"}, kInitial, kInitialList},
        CommitCase{"placeholder_is_a_name_too",
                   true,
                   {{0, 0, P0}},
                   {},
                   {L"名称和4行的相同，请修改!"},
                   kInitial,
                   Plus(kInitialList, {kNewRow})},
        CommitCase{"unchanged_cells",
                   false,
                   {{0, 0, L"alpha"}, {0, 1, L"u1"}, {0, 2, L" p1 "}},
                   {},
                   {},
                   kInitial,
                   kInitialList},
        CommitCase{"placeholders_typed_into_new_record_row",
                   true,
                   {{3, 1, P1}, {3, 2, P2}},
                   {},
                   {},
                   kInitial,
                   Plus(kInitialList, {kNewRow})},
        CommitCase{"created_from_name",
                   true,
                   {{3, 0, L"delta"}},
                   {},
                   {},
                   Plus(kInitial, {{L"delta", L"", L""}}),
                   Plus(kInitialList, {{L"delta", P1, P2}})},
        CommitCase{"created_from_user_name_then_password_without_question",
                   true,
                   {{3, 1, L"bob"}, {3, 2, L"s3'%"}},
                   {},
                   {},
                   Plus(kInitial, {{kAuto, L"bob", L"s3'%"}}),
                   Plus(kInitialList, {{kAuto, M6, M6}})},
        CommitCase{"created_from_password",
                   true,
                   {{3, 2, L"竹影"}},
                   {},
                   {},
                   Plus(kInitial, {{kAuto, L"", L"竹影"}}),
                   Plus(kInitialList, {{kAuto, P1, M6}})},
        CommitCase{"changed_password_asks_with_stored_value",
                   false,
                   {{0, 2, L"newpass"}},
                   {IDYES},
                   {L"确认修改\"p1\"到\"newpass\"么?"},
                   {{L"alpha", L"u1", L"newpass"}, kInitial[1], kInitial[2]},
                   {{L"alpha", M7, M6}, kInitialList[1], kInitialList[2]}},
        CommitCase{"changed_password_no",
                   false,
                   {{0, 2, L"newpass"}},
                   {IDNO},
                   {L"确认修改\"p1\"到\"newpass\"么?"},
                   kInitial,
                   kInitialList},
        CommitCase{"emptied_user_name",
                   false,
                   {{0, 1, L""}},
                   {IDYES},
                   {L"确认修改\"u1\"到\"\"么?"},
                   {{L"alpha", L"", L"p1"}, kInitial[1], kInitial[2]},
                   {{L"alpha", M6, M7}, kInitialList[1], kInitialList[2]}},
        CommitCase{"two_automatic_names_in_one_second",
                   true,
                   {{3, 1, L"a"}, {-1, 0, nullptr}, {4, 2, L"b"}},
                   {},
                   {},
                   Plus(kInitial, {{kAuto, L"a", L""}, {kAuto, L"", L"b"}}),
                   Plus(kInitialList, {{kAuto, M6, P2}, {kAuto, P1, M6}})}),
    [](const ::testing::TestParamInfo<CommitCase>& info) { return std::string(info.param.name); });

TEST_F(RecordCommitTest, MaskedCellOpensWithTheStoredValue) {
  WithWindow([&](CVaultDlg& window) {
    Click(window.m_hWnd, IDC_ADD_RECORD);
    const struct {
      int row, column;
      CString shown;
    } cases[] = {{0, 1, L"u1"}, {1, 2, L"p2"}, {2, 0, L"gamma"}, {3, 1, P1}, {3, 0, P0}};
    for (const auto& c : cases) {
      BeginEdit(window, c.row, c.column);
      EXPECT_EQ(c.shown, WindowText(EditorOf(window, c.column))) << c.row << "," << c.column;
      ::PostMessageW(EditorOf(window, c.column), WM_KEYDOWN, VK_ESCAPE, 0);
      PumpQueued(window.m_hWnd);
    }
    // The list, beneath the editors, must not paint over the open one.
    EXPECT_TRUE(window.m_list.GetStyle() & WS_CLIPSIBLINGS);
    // The list itself never shows a stored user name or password.
    EXPECT_EQ(Plus(kInitialList, {kNewRow}), ListRows(window));
  });
  EXPECT_TRUE(g_boxes.empty());
}

// Another connection holds the file's write lock (reading stays possible):
// every write of the store fails, and the window must not show a change as saved.
TEST_F(RecordCommitTest, RefusedWriteIsReportedAndTheListShowsTheTruth) {
  sqlite3* blocker = openWithKey(DbFile(), "pw");
  ASSERT_NE(nullptr, blocker);
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
  g_answers = {IDYES, IDYES};
  WithWindow([&](CVaultDlg& window) {
    Perform(window, {0, 2, L"newpass"});  // update
    Click(window.m_hWnd, IDC_ADD_RECORD);
    Perform(window, {3, 0, L"delta"});  // insert
    Perform(window, {1, 0, L""});       // delete
    EXPECT_EQ(kInitialList, ListRows(window));
  });
  sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(blocker);
  EXPECT_EQ((std::vector<CString>{L"确认修改\"p1\"到\"newpass\"么?", kSaveFailedMessage, kSaveFailedMessage,
                                  L"确认删除\"beta\"么?", L"没能删除\"beta\"：记录仍然保存在密码文件里。"}),
            g_boxes);
  EXPECT_EQ(kInitial, StoredRecords());
}

// Another connection holds the exclusive lock, so that not even reading is
// possible, until the user has read the message.
class UnreadableValueTest : public RecordCommitTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UnreadableValueTest, NothingIsShownOrChangedAndTheListReloads) {
  const bool atCommit = GetParam();
  sqlite3* blocker = openWithKey(DbFile(), "pw");
  ASSERT_NE(nullptr, blocker);
  g_whileAsked = [blocker] { sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr); };
  g_answers = {IDYES};
  WithWindow([&](CVaultDlg& window) {
    Click(window.m_hWnd, IDC_ADD_RECORD);  // unsaved: gone once the list reloads
    // The add opened the new row's name cell; leave it as it is.
    ::PostMessageW(EditorOf(window, 0), WM_KEYDOWN, VK_ESCAPE, 0);
    PumpQueued(window.m_hWnd);
    if (atCommit) BeginEdit(window, 1, 2);
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(blocker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr));
    if (atCommit) {
      ::SetWindowTextW(EditorOf(window, 2), L"newpass");
      ::PostMessageW(EditorOf(window, 2), WM_KEYDOWN, VK_RETURN, 0);
      PumpQueued(window.m_hWnd);
    } else {
      BeginEdit(window, 1, 2);
      EXPECT_FALSE(AnyEditorShown(window));
    }
    EXPECT_EQ(kInitialList, ListRows(window));
  });
  sqlite3_close(blocker);
  EXPECT_EQ(std::vector<CString>{kUnreadableValueMessage}, g_boxes);
  EXPECT_EQ(kInitial, StoredRecords());
}

INSTANTIATE_TEST_SUITE_P(When, UnreadableValueTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "AtTheCommit" : "AtTheClick"); });

struct ReloadCase {
  const char* name;
  int removedRow;  // deleted elsewhere, and the list reloaded, while beta's password is edited
  std::vector<int> answers;
  std::vector<CString> boxes;
  std::vector<Row> stored;
  std::vector<Row> listed;
};

void PrintTo(const ReloadCase& c, std::ostream* out) { *out << c.name; }

class CommitAcrossAReloadTest : public RecordCommitTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(CommitAcrossAReloadTest, ActsOnTheRecordTheEditBeganOnOrOnNone) {
  const ReloadCase& c = GetParam();
  g_answers.assign(c.answers.begin(), c.answers.end());
  WithWindow([&](CVaultDlg& window) {
    BeginEdit(window, 1, 2);
    const HWND editor = EditorOf(window, 2);
    ::SetWindowTextW(editor, L"new");
    g_pStore->DeleteRecord(reinterpret_cast<ROWDATA*>(window.m_list.GetItemData(c.removedRow))->nRowId);
    ::SendMessageW(window.m_hWnd, WM_RELOAD_LIST, 0, 0);
    ::PostMessageW(editor, WM_KEYDOWN, VK_RETURN, 0);
    PumpQueued(window.m_hWnd);
    EXPECT_FALSE(::IsWindowVisible(editor));
    EXPECT_EQ(c.listed, ListRows(window));
  });
  EXPECT_EQ(c.boxes, g_boxes);
  EXPECT_EQ(c.stored, StoredRecords());
}

INSTANTIATE_TEST_SUITE_P(
    Meanwhile, CommitAcrossAReloadTest,
    ::testing::Values(ReloadCase{"MovedUp",
                                 0,
                                 {IDYES},
                                 {L"确认修改\"p2\"到\"new\"么?"},
                                 {{L"beta", L"u2", L"new"}, kInitial[2]},
                                 {{L"beta", M7, M6}, kInitialList[2]}},
                      ReloadCase{"Removed", 1, {}, {}, {kInitial[0], kInitial[2]}, {kInitialList[0], kInitialList[2]}}),
    [](const auto& info) { return std::string(info.param.name); });

// The deleted record's row goes with the reload: the key that ended the
// edit opens no cell of the record that takes its place.
class DeletedByKeyTest : public RecordCommitTest, public ::testing::WithParamInterface<WPARAM> {};

TEST_P(DeletedByKeyTest, OpensNoCellAfterwards) {
  g_answers = {IDYES};
  WithWindow([&](CVaultDlg& window) {
    BeginEdit(window, 0, 0);
    ::SetWindowTextW(EditorOf(window, 0), L"");
    ::PostMessageW(EditorOf(window, 0), WM_KEYDOWN, GetParam(), 0);
    PumpQueued(window.m_hWnd);
    EXPECT_FALSE(AnyEditorShown(window));
    EXPECT_EQ((std::vector<Row>{kInitialList[1], kInitialList[2]}), ListRows(window));
  });
  EXPECT_EQ(std::vector<CString>{L"确认删除\"alpha\"么?"}, g_boxes);
  EXPECT_EQ((std::vector<Row>{kInitial[1], kInitial[2]}), StoredRecords());
}

INSTANTIATE_TEST_SUITE_P(Keys, DeletedByKeyTest, ::testing::Values(WPARAM{VK_RETURN}, WPARAM{VK_TAB}),
                         [](const auto& info) { return std::string(info.param == VK_RETURN ? "Enter" : "Tab"); });

// Records stored from a file keep texts that typing would have trimmed: a
// cell opened on one and left as it was asks nothing and stores nothing,
// however its editing ends; a real edit still follows the rules.
class UnchangedCellTest : public RecordCommitTest, public ::testing::WithParamInterface<WPARAM> {};

TEST_P(UnchangedCellTest, AsksNothingAndStoresNothing) {
  const std::vector<Row> stored = Plus(kInitial, {{L"gamma", L" u4 ", L"secret "}, {L"两\r\n行", L"u5", L"\tp5"}});
  for (std::size_t i = kInitial.size(); i < stored.size(); ++i) {
    g_pStore->InsertRecord(stored[i][0], stored[i][1], stored[i][2]);
  }
  WithWindow([&](CVaultDlg& window) {
    for (int row : {3, 4}) {
      for (int column = 0; column < 3; ++column) {
        BeginEdit(window, row, column);
        const HWND editor = EditorOf(window, column);
        EXPECT_TRUE(::IsWindowVisible(editor));
        if (GetParam() == 0) {
          ::SetFocus(window.m_list.m_hWnd);  // the focus goes elsewhere
        } else {
          ::PostMessageW(editor, WM_KEYDOWN, GetParam(), 0);
        }
        PumpQueued(window.m_hWnd);
        ::PostMessageW(EditorOf(window, 0), WM_KEYDOWN, VK_ESCAPE, 0);  // whatever the key opened
        ::PostMessageW(EditorOf(window, 1), WM_KEYDOWN, VK_ESCAPE, 0);
        ::PostMessageW(EditorOf(window, 2), WM_KEYDOWN, VK_ESCAPE, 0);
        PumpQueued(window.m_hWnd);
      }
    }
  });
  EXPECT_EQ(std::vector<CString>{}, g_boxes);
  EXPECT_EQ(stored, StoredRecords());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, UnchangedCellTest, ::testing::Values(WPARAM{VK_RETURN}, WPARAM{VK_TAB}, WPARAM{0}), [](const auto& info) {
      return std::string(info.param == VK_RETURN ? "Enter" : info.param == VK_TAB ? "Tab" : "Focus");
    });

// The same cells edited for real: typed text is trimmed and the questions
// and the duplicate refusal come as for any typed text.
TEST_F(RecordCommitTest, ARealEditOfSuchACellFollowsTheRules) {
  g_pStore->InsertRecord(L"gamma", L" u4 ", L"secret ");
  g_answers = {IDYES, IDYES};
  WithWindow([&](CVaultDlg& window) {
    Perform(window, {3, 2, L"secret  "});  // another text, trimmed to the stored one's start
    Perform(window, {3, 1, L"u4\u3000"});
    Perform(window, {0, 0, L" beta"});
  });
  EXPECT_EQ((std::vector<CString>{L"确认修改\"secret \"到\"secret\"么?", L"确认修改\" u4 \"到\"u4\"么?",
                                  L"名称和2行的相同，请修改!"}),
            g_boxes);
  EXPECT_EQ(Plus(kInitial, {{L"gamma", L"u4", L"secret"}}), StoredRecords());
}

// What a paste into the editor amounts to: the text on the clipboard, then
// the edit control's own paste, in place of the selection.
void Paste(HWND editor, const CString& text) {
  ASSERT_TRUE(::OpenClipboard(editor));
  ::EmptyClipboard();
  const SIZE_T bytes = (text.GetLength() + 1) * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  memcpy(::GlobalLock(memory), text.GetString(), bytes);
  ::GlobalUnlock(memory);
  ::SetClipboardData(CF_UNICODETEXT, memory);
  ::CloseClipboard();
  ::SendMessageW(editor, WM_PASTE, 0, 0);
}

void PressEnter(CVaultDlg& window, int column) {
  ::PostMessageW(EditorOf(window, column), WM_KEYDOWN, VK_RETURN, 0);
  PumpQueued(window.m_hWnd);
}

// The editor is multi-line: a pasted text keeps its line breaks until the commit.
TEST_F(RecordCommitTest, PastedLineBreaksBecomeSpacesInNamesAndUserNames) {
  const CString pasted = L"第一行\r\n第二行\n第三\r四\r\n";
  g_answers = {IDYES, IDYES, IDYES};
  WithWindow([&](CVaultDlg& window) {
    for (int column = 0; column < 3; ++column) {
      BeginEdit(window, 0, column);
      Paste(EditorOf(window, column), pasted);
      PressEnter(window, column);
    }
  });
  EXPECT_EQ((std::vector<CString>{L"确认修改\"alpha\"到\"第一行 第二行 第三 四\"么?",
                                  L"确认修改\"u1\"到\"第一行 第二行 第三 四\"么?",
                                  L"确认修改\"p1\"到\"第一行\r\n第二行\n第三\r四\"么?"}),
            g_boxes);
  // The password keeps what was pasted, apart from the trimmed end.
  EXPECT_EQ(Plus({{L"第一行 第二行 第三 四", L"第一行 第二行 第三 四", L"第一行\r\n第二行\n第三\r四"}},
                 {kInitial[1], kInitial[2]}),
            StoredRecords());
}

TEST_F(RecordCommitTest, EditorsTakeAThousandCharacters) {
  const CString pasted(std::wstring(1500, L'x').c_str());
  const CString kept(std::wstring(1000, L'x').c_str());
  g_answers = {IDYES, IDYES, IDYES};
  WithWindow([&](CVaultDlg& window) {
    for (int column = 0; column < 3; ++column) {
      BeginEdit(window, column, column);
      Paste(EditorOf(window, column), pasted);
      EXPECT_EQ(kept, WindowText(EditorOf(window, column))) << column;
      ::SendMessageW(EditorOf(window, column), WM_CHAR, L'y', 1);  // no room for a typed one either
      PressEnter(window, column);
    }
  });
  EXPECT_EQ((std::vector<Row>{{kept, L"u1", L"p1"}, {L"beta", kept, L"p2"}, {L"gamma", L"u3", kept}}), StoredRecords());
}

// A record stored from elsewhere with texts longer than an editor takes.
TEST_F(RecordCommitTest, LongStoredTextsAreShownWholeKeptAndQuotedShort) {
  const std::wstring longName = std::wstring(1400, L'n') + L"尾";
  const CString name(longName.c_str());
  const CString password((std::wstring(1200, L'p') + L"end").c_str());
  const CString quoted((longName.substr(0, 60) + L"…").c_str());
  g_pStore->InsertRecord(name, L"u4", password);
  g_answers = {IDYES, IDNO};
  WithWindow([&](CVaultDlg& window) {
    // Shown whole; committed unchanged, nothing is asked or stored.
    for (int column : {0, 2}) {
      BeginEdit(window, 3, column);
      EXPECT_EQ(column == 0 ? name : password, WindowText(EditorOf(window, column)));
      PressEnter(window, column);
    }
    // The last character deleted: the change keeps everything before it.
    BeginEdit(window, 3, 0);
    const HWND editor = EditorOf(window, 0);
    ::SendMessageW(editor, EM_SETSEL, name.GetLength() - 1, name.GetLength());
    ::SendMessageW(editor, WM_CLEAR, 0, 0);
    PressEnter(window, 0);
    Perform(window, {3, 0, L""});  // the delete question, answered No
  });
  const CString shorter = name.Left(name.GetLength() - 1);
  EXPECT_EQ(
      (std::vector<CString>{L"确认修改\"" + quoted + L"\"到\"" + quoted + L"\"么?", L"确认删除\"" + quoted + L"\"么?"}),
      g_boxes);
  EXPECT_EQ(Plus(kInitial, {{shorter, L"u4", password}}), StoredRecords());
}

}  // namespace

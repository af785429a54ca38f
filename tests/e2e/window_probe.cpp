// Tells a script, from outside the program, what the program's windows show
// and where their parts stand on the screen, so that the script can click
// where input must go and check a state before it acts on it. The program's
// windows stand on the Wine desktop named by ZARVIK_DESKTOP, if set.
//
//   window_probe point search | button <id> | cell <row> <column>
//       the screen point in the middle of that part of the main window
//   window_probe point control <caption> <id>
//       the middle of control <id> of the visible dialog <caption>
//   window_probe window <caption>
//       succeeds when a visible top-level window bears the caption, and
//       prints where it stands as an X geometry, WxH+X+Y (else the captions
//       of the windows that show); a caption that ends in * stands for
//       every caption that begins with the rest, here and below
//   window_probe focus <caption> [<id>|any [text]]
//       succeeds when the visible window <caption> is the active window and
//       the keyboard focus is in it: on its control <id> (or a child of that
//       control) when an id is given, and that control holds <text> when
//       a text is given; prints what is active, what has the focus and what
//       the control holds
//   window_probe set-text <caption> <id>|any [text]
//       puts <text> (or nothing) into control <id> of the window <caption>
//       (any: the control with the focus), the caret after it, for typing
//       into it again
//   window_probe keyword <text>
//       succeeds when the search field holds <text> and the records whose
//       name holds it, in any ASCII case, stand first in the list
//   window_probe editor <row> <column> [text]
//       succeeds when a cell editor is showing over that cell (with <text>),
//       the main window active and the editor holding the keyboard focus
//   window_probe editor none
//       succeeds when no cell editor is showing
//   window_probe set-editor [text]
//       puts back the text that had come into the open cell editor, the
//       caret after it, for typing the rest again
//   window_probe box <text>
//       succeeds when a message box shows <text>, and prints its geometry
//   window_probe control <caption> <id> [text]
//       succeeds when control <id> of the visible dialog <caption> is
//       enabled (and shows <text>); prints what it shows
//   window_probe menu [none]
//       succeeds when a pop-up menu shows, and prints its geometry (none:
//       when no pop-up menu shows)
// Each prints what it found; the exit code is 0 when the state holds, 1
// when it does not, 2 on wrong use.
//
// A password field is told by its length only. Windows gives another
// process no password field's text, only its length, and what a person
// typed into the program is not the probe's to print; a script types its
// own test passwords, so a length that matches says that every key it
// typed arrived, none lost and none twice.
#include "remote_ui.h"

#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr wchar_t kMainCaption[] = L"竹影保险箱";
constexpr int kSearchId = 1000;
constexpr int kListId = 1004;

void Print(const std::wstring& line) {
  const std::wstring text = line + L"\n";
  const int bytes =
      ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), bytes, nullptr, nullptr);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

struct Found {
  const wchar_t* caption;
  HWND window;
};

// A caption that ends in * stands for every caption that begins with the rest.
bool CaptionMatches(const std::wstring& text, const std::wstring& caption) {
  if (caption.empty() || caption.back() != L'*') return text == caption;
  return text.compare(0, caption.size() - 1, caption, 0, caption.size() - 1) == 0;
}

BOOL CALLBACK MatchCaption(HWND window, LPARAM param) {
  auto* found = reinterpret_cast<Found*>(param);
  if (!::IsWindowVisible(window) || !CaptionMatches(TextOf(window), found->caption)) return TRUE;
  found->window = window;
  return FALSE;
}

HWND VisibleWindow(const wchar_t* caption) {
  Found found{caption, nullptr};
  ::EnumWindows(MatchCaption, reinterpret_cast<LPARAM>(&found));
  return found.window;
}

int PrintGeometry(HWND window);

BOOL CALLBACK PrintCaption(HWND window, LPARAM) {
  if (::IsWindowVisible(window) && ::GetWindowTextLengthW(window) > 0) Print(L"showing: \"" + TextOf(window) + L"\"");
  return TRUE;
}

// The window <caption>: prints where it stands, or, when none shows, the
// captions of the windows that do.
int Window(const wchar_t* caption) {
  const HWND window = VisibleWindow(caption);
  if (window) return PrintGeometry(window);
  Print(std::wstring(L"no window \"") + caption + L"\" showing");
  ::EnumWindows(PrintCaption, 0);
  return 1;
}

DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  return pid;
}

// What a control holds, as the probe prints it: a password field by its
// length only.
std::wstring Held(HWND control) {
  if (!control) return L"(no such control)";
  if (IsPasswordField(control)) return std::to_wstring(TextLengthOf(control)) + L" characters (a password field)";
  return L"\"" + TextOf(control) + L"\"";
}

bool Holds(HWND control, const wchar_t* text) {
  if (!control) return false;
  if (IsPasswordField(control)) return TextLengthOf(control) == static_cast<int>(std::wcslen(text));
  return TextOf(control) == text;
}

// A window as the probe names it: a top-level one by its caption, a child
// by its class and control id.
std::wstring Named(HWND window) {
  if (!window) return L"none";
  if (!(::GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) return L"the window \"" + TextOf(window) + L"\"";
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  const HWND top = ::GetAncestor(window, GA_ROOT);
  return std::wstring(name) + L" " + std::to_wstring(::GetDlgCtrlID(window)) + L" of the window \"" + TextOf(top) +
         L"\"";
}

// Where typed keys go now: the desktop's active window and the keyboard
// focus on its thread. Prints both.
InputFocus PrintInput() {
  InputFocus input = FocusOf(::GetForegroundWindow());
  if (!input.active) input.active = ::GetForegroundWindow();
  Print(L"active: " + Named(input.active));
  Print(L"focus: " + Named(input.focus));
  return input;
}

// The control of `window` that `id` names ("any": the one with the focus).
HWND ControlNamed(HWND window, const wchar_t* id, HWND focus) {
  if (!window) return nullptr;
  if (std::wcscmp(id, L"any") == 0) return focus && ::IsChild(window, focus) ? focus : nullptr;
  return ::GetDlgItem(window, _wtoi(id));
}

int Focus(const wchar_t* caption, const wchar_t* id, const wchar_t* text) {
  const InputFocus input = PrintInput();
  const HWND window = VisibleWindow(caption);
  if (!window) {
    Print(std::wstring(L"no window \"") + caption + L"\" showing");
    return 1;
  }
  bool focused = input.active == window && input.focus && (input.focus == window || ::IsChild(window, input.focus));
  HWND control = input.focus;
  if (id) {
    control = ControlNamed(window, id, input.focus);
    focused = focused && control && (input.focus == control || ::IsChild(control, input.focus));
  }
  if (!text) return focused ? 0 : 1;
  Print(L"holds: " + Held(control));
  return focused && Holds(control, text) ? 0 : 1;
}

int PrintCentre(HWND window, RECT rect) {
  ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  Print(std::to_wstring((rect.left + rect.right) / 2) + L" " + std::to_wstring((rect.top + rect.bottom) / 2));
  return 0;
}

// The window's place on the screen as an X geometry, WxH+X+Y.
int PrintGeometry(HWND window) {
  RECT rect{};
  if (!window || !::GetWindowRect(window, &rect)) return 1;
  Print(std::to_wstring(rect.right - rect.left) + L"x" + std::to_wstring(rect.bottom - rect.top) + L"+" +
        std::to_wstring(rect.left) + L"+" + std::to_wstring(rect.top));
  return 0;
}

int PrintControlCentre(HWND control) {
  if (!control) return 1;
  RECT rect{};
  ::GetClientRect(control, &rect);
  return PrintCentre(control, rect);
}

RECT CellRect(const RemoteList& list, int row, int column, HWND listWindow) {
  RECT rect = list.RowRect(row);
  rect.left += list.ColumnLeft(column);
  rect.right = rect.left + static_cast<int>(::SendMessageW(listWindow, LVM_GETCOLUMNWIDTH, column, 0));
  return rect;
}

std::wstring Lowered(std::wstring text) {
  for (wchar_t& ch : text) {
    if (ch >= L'A' && ch <= L'Z') ch = static_cast<wchar_t>(ch - L'A' + L'a');
  }
  return text;
}

int Keyword(HWND main, const std::wstring& keyword) {
  const std::wstring field = TextOf(::GetDlgItem(main, kSearchId));
  Print(L"search field: " + field);
  const HWND listWindow = ::GetDlgItem(main, kListId);
  RemoteList list(listWindow, ProcessOf(main));
  bool matchesFirst = field == keyword;
  bool inMatches = true;
  int matches = 0;
  for (int row = 0; row < list.Count(); ++row) {
    const std::wstring name = list.Text(row, 0);
    const bool match = Lowered(name).find(Lowered(keyword)) != std::wstring::npos;
    Print((match ? L"+ " : L"  ") + name);
    if (match && !inMatches) matchesFirst = false;
    inMatches = inMatches && match;
    matches += match ? 1 : 0;
  }
  return matchesFirst && matches > 0 ? 0 : 1;
}

int Editor(HWND main, int row, int column, const wchar_t* text) {
  const HWND editor = VisibleEdit(main, kSearchId);
  if (!editor) {
    Print(L"no cell editor showing");
    return 1;
  }
  const HWND listWindow = ::GetDlgItem(main, kListId);
  RemoteList list(listWindow, ProcessOf(main));
  const RECT cell = CellRect(list, row, column, listWindow);
  RECT edit{};
  ::GetWindowRect(editor, &edit);
  ::MapWindowPoints(nullptr, listWindow, reinterpret_cast<POINT*>(&edit), 2);
  const std::wstring shown = TextOf(editor);
  Print(L"editor: " + shown);
  const InputFocus input = PrintInput();
  const bool over = (!text || shown == text) && edit.top == cell.top && edit.bottom == cell.bottom &&
                    edit.left > cell.left && edit.left < cell.left + (cell.right - cell.left) / 4;
  return over && input.active == main && input.focus == editor ? 0 : 1;
}

BOOL CALLBACK MatchBox(HWND window, LPARAM param) {
  auto* found = reinterpret_cast<Found*>(param);
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  if (!::IsWindowVisible(window) || std::wcscmp(name, L"#32770") != 0) return TRUE;
  if (MessageBoxText(window) != found->caption) return TRUE;
  found->window = window;
  return FALSE;
}

BOOL CALLBACK MatchMenu(HWND window, LPARAM param) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  if (!::IsWindowVisible(window) || std::wcscmp(name, L"#32768") != 0) return TRUE;
  *reinterpret_cast<HWND*>(param) = window;
  return FALSE;
}

int Control(const wchar_t* caption, int id, const wchar_t* text) {
  const HWND dialog = VisibleWindow(caption);
  const HWND control = dialog ? ::GetDlgItem(dialog, id) : nullptr;
  if (!control) return 1;
  Print(IsPasswordField(control) ? Held(control) : TextOf(control));
  return ::IsWindowEnabled(control) && (!text || Holds(control, text)) ? 0 : 1;
}

int SetControlText(const wchar_t* caption, const wchar_t* id, const std::wstring& text) {
  const HWND window = VisibleWindow(caption);
  const HWND control = ControlNamed(window, id, FocusOf(window).focus);
  if (!control) return 1;
  SetText(control, text);
  ::PostMessageW(control, EM_SETSEL, text.size(), text.size());
  return 0;
}

int Run(int argc, wchar_t** argv) {
  const std::wstring what = argc > 1 ? argv[1] : L"";
  if (what == L"window" && argc == 3) return Window(argv[2]);
  if (what == L"focus" && argc >= 3 && argc <= 5) {
    return Focus(argv[2], argc >= 4 ? argv[3] : nullptr, argc == 5 ? argv[4] : nullptr);
  }
  if (what == L"set-text" && (argc == 4 || argc == 5))
    return SetControlText(argv[2], argv[3], argc == 5 ? argv[4] : L"");
  if (what == L"box" && argc == 3) {
    Found found{argv[2], nullptr};
    ::EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&found));
    return PrintGeometry(found.window);
  }
  if (what == L"control" && (argc == 4 || argc == 5))
    return Control(argv[2], _wtoi(argv[3]), argc == 5 ? argv[4] : nullptr);
  if (what == L"menu" && (argc == 2 || (argc == 3 && std::wstring(argv[2]) == L"none"))) {
    HWND menu = nullptr;
    ::EnumWindows(MatchMenu, reinterpret_cast<LPARAM>(&menu));
    if (argc == 2) return PrintGeometry(menu);
    Print(menu ? L"a pop-up menu shows" : L"no pop-up menu shows");
    return menu ? 1 : 0;
  }
  if (what == L"point" && argc == 5 && std::wstring(argv[2]) == L"control") {
    const HWND dialog = VisibleWindow(argv[3]);
    return dialog ? PrintControlCentre(::GetDlgItem(dialog, _wtoi(argv[4]))) : 1;
  }
  const HWND main = VisibleWindow(kMainCaption);
  if (!main) {
    Print(L"no main window");
    return 1;
  }
  if (what == L"point" && argc == 3 && std::wstring(argv[2]) == L"search") {
    return PrintControlCentre(::GetDlgItem(main, kSearchId));
  }
  if (what == L"point" && argc == 4 && std::wstring(argv[2]) == L"button") {
    return PrintControlCentre(::GetDlgItem(main, _wtoi(argv[3])));
  }
  if (what == L"point" && argc == 5 && std::wstring(argv[2]) == L"cell") {
    const HWND listWindow = ::GetDlgItem(main, kListId);
    RemoteList list(listWindow, ProcessOf(main));
    return PrintCentre(listWindow, CellRect(list, _wtoi(argv[3]), _wtoi(argv[4]), listWindow));
  }
  if (what == L"keyword" && argc == 3) return Keyword(main, argv[2]);
  if (what == L"set-editor" && (argc == 2 || argc == 3)) {
    const HWND editor = VisibleEdit(main, kSearchId);
    if (!editor) return 1;
    const std::wstring text = argc == 3 ? argv[2] : L"";
    SetText(editor, text);
    ::PostMessageW(editor, EM_SETSEL, text.size(), text.size());
    return 0;
  }
  if (what == L"editor" && argc == 3 && std::wstring(argv[2]) == L"none") {
    const HWND editor = VisibleEdit(main, kSearchId);
    Print(editor ? L"editor: " + TextOf(editor) : L"no cell editor showing");
    return editor ? 1 : 0;
  }
  if (what == L"editor" && (argc == 4 || argc == 5)) {
    return Editor(main, _wtoi(argv[2]), _wtoi(argv[3]), argc == 5 ? argv[4] : nullptr);
  }
  Print(L"usage: window_probe point search|button <id>|cell <row> <column>|control <caption> <id>");
  Print(
      L"       window_probe window <caption> | focus <caption> [<id>|any [text]] | set-text <caption> <id>|any [text]");
  Print(L"       window_probe keyword <text> | editor <row> <column> [text] | editor none | box <text>");
  Print(L"       window_probe set-editor [text] | control <caption> <id> [text] | menu [none]");
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // A console program starts on the default desktop: look at the program's.
  wchar_t desktopName[64] = {};
  if (::GetEnvironmentVariableW(L"ZARVIK_DESKTOP", desktopName, 64)) {
    if (HDESK desktop = ::OpenDesktopW(desktopName, 0, FALSE, GENERIC_ALL)) ::SetThreadDesktop(desktop);
  }
  const int result = Run(argc, argv);
  std::fflush(stdout);
  return result;
}

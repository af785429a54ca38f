// The main window's own work on many stored records: its record list filled
// from the store (an empty list fills while the store reads; the read alone
// is shown beside it), one keyword ordering, and one reload. The window runs modally as in the
// program, on an encrypted store in a scratch folder, and every step is
// timed from inside its own message loop. Under Wine's null graphics driver
// nothing is drawn, so the figures are the list control's and the window's
// work alone.
//
// For comparison it also times the ordering the way that fetches both rows'
// names from the list in every comparison, instead of once per row.
//
// Usage: window_bench [--wiping] [N]   (record count; 10000 by default;
// --wiping: the engine as the program configures it at start-up)
#include "bench_support.h"
#include "bench_vault.h"
#include "codec/wiping_allocator.h"
#include "framework/cstring.h"
#include "res/resource.h"
#include "store/password_store.h"
#include "store/vault_globals.h"
#include "ui/record_name_reader.h"
#include "ui/vault_dlg.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

constexpr int kDefaultRecords = 10000;
constexpr int kRepetitions = 5;  // each step is timed this often; mean and best are shown
const wchar_t kPassword[] = L"bench password 竹影";

template <typename Body>
Timing timed(Body body) {
  Timing timing;
  for (int i = 0; i < kRepetitions; ++i) {
    const double start = nowMs();
    body();
    timing.add(nowMs() - start);
  }
  return timing;
}

void print(const char* step, const Timing& t) { std::printf("  %-52s %9.1f %9.1f\n", step, t.mean(), t.best); }

// Names of several kinds, so that a keyword matches some of them: mostly
// ASCII with mixed case, some Chinese.
CString recordName(int i) {
  CString name;
  switch (i % 4) {
    case 0: name.Format(L"Mail account %05d", i); break;
    case 1: name.Format(L"网上银行 %05d", i); break;
    case 2: name.Format(L"site-%05d.example.com", i); break;
    default: name.Format(L"论坛 FORUM %05d", i); break;
  }
  return name;
}

// The ordering of the window's first version: both rows' names fetched from
// the list (by the position each row had when the sort began) in every
// comparison. Timed only; under this list control the positions move while
// it sorts, so its order is not what the window shows.
struct FetchingOrder {
  HWND list;
  const CString* keyword;
};

CString fetchName(HWND list, int row) {
  wchar_t text[256] = {};
  LVITEMW item{};
  item.iSubItem = 0;
  item.cchTextMax = 256;
  item.pszText = text;
  SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  CString name(text);
  name.MakeLower();
  return name;
}

int CALLBACK compareFetching(LPARAM first, LPARAM second, LPARAM data) {
  const ROWDATA* a = reinterpret_cast<const ROWDATA*>(first);
  const ROWDATA* b = reinterpret_cast<const ROWDATA*>(second);
  const FetchingOrder* order = reinterpret_cast<const FetchingOrder*>(data);
  if (a->nRowId == -1) return 1;
  if (b->nRowId == -1) return -1;
  if (order->keyword->IsEmpty()) return a->nRowId - b->nRowId;
  const bool aHas = fetchName(order->list, a->nIndex).Find(*order->keyword) >= 0;
  const bool bHas = fetchName(order->list, b->nIndex).Find(*order->keyword) >= 0;
  if (aHas == bHas) return 0;
  return aHas ? -1 : 1;
}

int g_records = kDefaultRecords;

}  // namespace

// Times the window's steps through its record list's rows.
class VaultWindowProbe {
 public:
  static void Run(CVaultDlg& window) {
    CRecordList& rows = window.Records();
    HWND dialog = window.m_hWnd;
    HWND search = GetDlgItem(dialog, IDC_SEARCH);
    HWND list = window.m_list.m_hWnd;
    std::printf("main window, %d records (list rows after the first fill: %d)\n", g_records,
                window.m_list.GetItemCount());
    std::printf("  %-52s %9s %9s\n", "step", "mean ms", "best ms");

    // The list's read alone, on this thread: the row ids and the names.
    const Timing read = timed([] {
      CRecordNameReader reader(g_pStore, false);
      std::vector<ListedRecord> batch;
      while (reader.Next(batch)) {
      }
    });
    // The fill from an empty list: the list's inserts while the store reads.
    Timing fill;
    Timing clearing;
    for (int i = 0; i < kRepetitions; ++i) {
      double start = nowMs();
      rows.ClearList();
      clearing.add(nowMs() - start);
      start = nowMs();
      rows.FillList();
      fill.add(nowMs() - start);
    }
    print("fill (empty list -> all rows, read alongside)", fill);
    print("  beside it: the store's read alone", read);
    print("clear (free every ROWDATA, delete every row)", clearing);

    const Timing reload = timed([&] { SendMessageW(dialog, WM_RELOAD_LIST, 0, 0); });
    print("reload (WM_RELOAD_LIST on a full list)", reload);

    // A keyword typed into the search field, then cleared: the whole handler.
    rows.AppendNewRecordRow();
    Timing typed;
    Timing cleared;
    for (int i = 0; i < kRepetitions; ++i) {
      double start = nowMs();
      SetWindowTextW(search, i % 2 ? L"mail" : L"MAIL");
      typed.add(nowMs() - start);
      start = nowMs();
      SetWindowTextW(search, L"");
      cleared.add(nowMs() - start);
    }
    print("keyword ordering (\"MAIL\" typed; a quarter match)", typed);
    print("keyword cleared (back to row-id order)", cleared);

    // The same ordering, fetching both names in every comparison.
    CString lowered(L"mail");
    FetchingOrder order{list, &lowered};
    Timing fetching;
    for (int i = 0; i < kRepetitions; ++i) {
      SetWindowTextW(search, L"");
      const double start = nowMs();
      for (int row = 0; row < window.m_list.GetItemCount(); ++row) rows.RowData(row)->nIndex = row;
      window.m_list.SortItems(compareFetching, reinterpret_cast<DWORD_PTR>(&order));
      fetching.add(nowMs() - start);
    }
    print("for comparison: names fetched in every comparison", fetching);
    std::fflush(stdout);
    window.EndDialog(IDCANCEL);
  }
};

namespace {

CVaultDlg* g_window = nullptr;
double g_openStart = 0;

void CALLBACK startTiming(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  std::printf("open (window made, first fill, shown, first timer): %.1f ms\n\n", nowMs() - g_openStart);
  VaultWindowProbe::Run(*g_window);
}

}  // namespace

int main(int argc, char** argv) {
  int next = 1;
  if (argc > next && std::strcmp(argv[next], "--wiping") == 0) {
    installWipingAllocator();
    ++next;
  }
  if (argc > next) g_records = std::atoi(argv[next]);
  if (g_records <= 0) {
    std::printf("usage: window_bench [--wiping] [record count]\n");
    return 2;
  }
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  const CString folder = makeBenchVault("window_bench", L"window-bench", kPassword, g_records, recordName);
  if (folder.IsEmpty()) return 1;

  {
    CVaultDlg window;
    g_window = &window;
    SetTimer(nullptr, 0, 0, startTiming);
    g_openStart = nowMs();
    window.DoModal();
    std::printf("\nwhole window run (open, the steps above, close): %.1f ms\n", nowMs() - g_openStart);
  }
  delete g_pStore;
  g_pStore = nullptr;
  removeFolder(folder);
  return 0;
}

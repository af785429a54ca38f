// The record store's cost with and without the page codec: the same
// workload through CPasswordStore on a plain database (empty password: no
// key attached) and on an encrypted one, for several record counts, in one
// build and one run. Prints one line per (record count, step) with the plain
// and encrypted times and their ratio (and, for the steps that are repeated,
// the quickest time of each, which a busy machine disturbs least), then the
// page cipher's throughput.
//
// Every statement runs in autocommit mode, so each insert, update and delete
// is a transaction of its own with its journal and syncs, and the figures of
// those steps follow the disk's sync latency. The two files therefore take
// turns in small blocks, so that both meet the same load of the machine.
//
// Usage: store_bench [--wiping] [N ...]   (record counts; 100 1000 10000 by
// default; --wiping: the engine wipes what it frees, as in the program)
#include "bench_support.h"
#include "codec/wiping_allocator.h"
#include "framework/cstring.h"
#include "framework/cstring_array.h"
#include "store/password_store.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

void printCipherThroughput();  // cipher_bench.cpp

namespace {

constexpr int kRecordCounts[] = {100, 1000, 10000};
constexpr int kListRepetitions = 10;  // the listing is timed this often; the mean is shown
constexpr int kOpenRepetitions = 20;  // so is open plus marker check
constexpr int kRekeyRepetitions = 5;  // so is the re-key (there and back, the way there timed)
const wchar_t kPassword[] = L"bench password 竹影";
const wchar_t kOtherPassword[] = L"another bench password";

// ---- the workload ----------------------------------------------------------

enum Step { kInsert, kList, kUpdate, kRead, kOpen, kRekey, kDelete, kStepCount };

const char* const kStepNames[kStepCount] = {
    "insert (one by one)",  "list all",      "update a field of each",
    "read a field of each", "open + marker", "re-key (filled file)",
    "delete (one by one)",
};

struct Figures {
  double ms[kStepCount] = {};
  double best[kStepCount] = {};  // for the repeated steps: the quickest time (0: not repeated)

  void addRepeated(Step step, double taken) {
    ms[step] += taken;
    if (best[step] == 0 || taken < best[step]) best[step] = taken;
  }
};

[[noreturn]] void fail(const char* what, int n, bool encrypted) {
  std::printf("store_bench: %s failed (N=%d, %s)\n", what, n, encrypted ? "encrypted" : "plain");
  std::fflush(stdout);
  std::exit(1);
}

CString numbered(const wchar_t* format, int i) {
  CString text;
  text.Format(format, i);
  return text;
}

// One of the two files the workload runs on, with its record ids and the
// time each step has taken on it so far.
struct Subject {
  CString path;
  CString password;  // empty: plain
  bool encrypted = false;
  std::vector<int> ids;
  Figures figures;
};

// The two files take turns in blocks of this many operations (or N when
// smaller), the store being closed and reopened untimed between turns, so
// that both meet the same load of the machine and its disk.
constexpr int kBlock = 100;

// Runs body(store, first, end) for the records [first, end) of each block
// on each subject in turn (the order alternating from block to block) and
// adds the time taken to step of its figures.
template <typename Body>
void inTurns(Subject* subjects, int n, Step step, Body body) {
  for (int first = 0, block = 0; first < n; first += kBlock, ++block) {
    const int end = first + kBlock < n ? first + kBlock : n;
    for (int k = 0; k < 2; ++k) {
      Subject& s = subjects[(block + k) % 2];
      CPasswordStore store(s.path, s.password);
      const double start = nowMs();
      body(store, s, first, end);
      s.figures.ms[step] += nowMs() - start;
    }
  }
}

// Runs the whole workload for n records on two fresh files, one plain and
// one encrypted, and returns the time of each step on each.
void runWorkload(const CString& folder, int n, Figures* plain, Figures* encrypted) {
  Subject subjects[2];
  subjects[0].path.Format(L"%s\\plain-%d.dat", static_cast<const wchar_t*>(folder), n);
  subjects[1].path.Format(L"%s\\encrypted-%d.dat", static_cast<const wchar_t*>(folder), n);
  subjects[1].password = kPassword;
  subjects[1].encrypted = true;
  for (Subject& s : subjects) {
    CPasswordStore store(s.path, s.password);
    if (!store.WriteMarker()) fail("writing the marker", n, s.encrypted);
    s.ids.resize(static_cast<std::size_t>(n));
  }

  inTurns(subjects, n, kInsert, [n](CPasswordStore& store, Subject& s, int first, int end) {
    for (int i = first; i < end; ++i) {
      const int id = store.InsertRecord(numbered(L"site %05d", i), numbered(L"user%05d@example.com", i),
                                        numbered(L"p@ss-%05d-word-九月", i));
      if (id == 0) fail("insert", n, s.encrypted);
      s.ids[static_cast<std::size_t>(i)] = id;
    }
  });

  for (int r = 0; r < kListRepetitions; ++r) {
    for (int k = 0; k < 2; ++k) {
      Subject& s = subjects[(r + k) % 2];
      CPasswordStore store(s.path, s.password);
      CStringArray rows;
      const double start = nowMs();
      if (!store.ListRecords(rows)) fail("list", n, s.encrypted);
      s.figures.addRepeated(kList, nowMs() - start);
    }
  }

  inTurns(subjects, n, kUpdate, [n](CPasswordStore& store, Subject& s, int first, int end) {
    for (int i = first; i < end; ++i) {
      if (!store.UpdateField(s.ids[static_cast<std::size_t>(i)], kFieldPassword, numbered(L"new-pass-%05d", i))) {
        fail("update", n, s.encrypted);
      }
    }
  });

  inTurns(subjects, n, kRead, [n](CPasswordStore& store, Subject& s, int first, int end) {
    CString field;
    for (int i = first; i < end; ++i) {
      if (!store.ReadField(s.ids[static_cast<std::size_t>(i)], kFieldPassword, field)) fail("read", n, s.encrypted);
    }
  });

  // What a login does: open the existing file (the store tries to create
  // its tables, which fails quietly on stderr) and read the marker.
  for (int r = 0; r < kOpenRepetitions; ++r) {
    for (int k = 0; k < 2; ++k) {
      Subject& s = subjects[(r + k) % 2];
      CString marker;
      const double start = nowMs();
      auto store = std::make_unique<CPasswordStore>(s.path, s.password);
      const BOOL ok = store->ReadMarker(marker);
      s.figures.addRepeated(kOpen, nowMs() - start);
      if (!ok || marker.IsEmpty()) fail("open + marker", n, s.encrypted);
    }
  }

  // The re-key of a filled file: a plain file takes a key (every page gets
  // encrypted), an encrypted one moves to another key. Either then goes
  // back, untimed, so that the deletes run on the file as it was.
  for (int r = 0; r < kRekeyRepetitions; ++r) {
    for (int k = 0; k < 2; ++k) {
      Subject& s = subjects[(r + k) % 2];
      CPasswordStore store(s.path, s.password);
      const CString newPassword = s.encrypted ? CString(kOtherPassword) : CString(kPassword);
      const double start = nowMs();
      if (!store.ChangeKey(newPassword)) fail("re-key", n, s.encrypted);
      s.figures.addRepeated(kRekey, nowMs() - start);
      if (!store.ChangeKey(s.password)) fail("re-key back", n, s.encrypted);
    }
  }

  inTurns(subjects, n, kDelete, [n](CPasswordStore& store, Subject& s, int first, int end) {
    for (int i = first; i < end; ++i) {
      if (!store.DeleteRecord(s.ids[static_cast<std::size_t>(i)])) fail("delete", n, s.encrypted);
    }
  });

  for (Subject& s : subjects) {
    s.figures.ms[kList] /= kListRepetitions;
    s.figures.ms[kOpen] /= kOpenRepetitions;
    s.figures.ms[kRekey] /= kRekeyRepetitions;
    DeleteFileW(s.path);
  }
  *plain = subjects[0].figures;
  *encrypted = subjects[1].figures;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts(std::begin(kRecordCounts), std::end(kRecordCounts));
  int first = 1;
  // As the program runs it: the engine wipes what it frees.
  const bool wiping = argc > 1 && std::strcmp(argv[1], "--wiping") == 0;
  if (wiping) {
    installWipingAllocator();
    ++first;
  }
  if (argc > first) {
    counts.clear();
    for (int i = first; i < argc; ++i) {
      const int n = std::atoi(argv[i]);
      if (n < 1) {
        std::printf("usage: store_bench [--wiping] [record count ...]\n");
        return 2;
      }
      counts.push_back(n);
    }
  }
  const double benchStart = nowMs();

  // The store reports the failing create-table statements of every reopen
  // on standard error; the figures go to standard output.
  std::freopen("NUL", "w", stderr);

  const CString folder = makeScratchFolder(L"store-bench");
  if (folder.IsEmpty()) {
    std::printf("store_bench: cannot make a scratch folder under the temporary folder\n");
    return 1;
  }

  std::printf("record store: plain (no key) against encrypted (key from a password)%s\n",
              wiping ? ", freed engine memory wiped" : "");
  std::printf("each statement is its own transaction; the two files take turns in blocks of %d operations\n", kBlock);
  std::printf("means and best: list all of %d, open + marker of %d, re-key of %d\n\n", kListRepetitions,
              kOpenRepetitions, kRekeyRepetitions);
  std::printf("%7s  %-24s %12s %14s %10s %12s %12s\n", "N", "step", "plain ms", "encrypted ms", "enc/plain",
              "plain best", "enc best");
  std::fflush(stdout);
  for (int n : counts) {
    Figures plain, encrypted;
    runWorkload(folder, n, &plain, &encrypted);
    for (int s = 0; s < kStepCount; ++s) {
      const double ratio = plain.ms[s] > 0 ? encrypted.ms[s] / plain.ms[s] : 0;
      std::printf("%7d  %-24s %12.2f %14.2f %10.2f", n, kStepNames[s], plain.ms[s], encrypted.ms[s], ratio);
      if (plain.best[s] > 0) std::printf(" %12.2f %12.2f", plain.best[s], encrypted.best[s]);
      std::printf("\n");
    }
    std::fflush(stdout);
  }
  std::printf("\nre-key: plain column = a plain file taking a key; encrypted column = a move to another key\n\n");

  removeFolder(folder);

  printCipherThroughput();
  std::printf("\nwhole run: %.1f s\n", (nowMs() - benchStart) / 1000.0);
  return 0;
}

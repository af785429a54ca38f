// What the Windows benchmarks share: a clock, and a folder of their own
// under the temporary folder, removed with what it holds when they are done.
#pragma once

#include "framework/cstring.h"

// A new empty folder named after `purpose`; empty text when none can be made.
CString makeScratchFolder(const wchar_t* purpose);
// Removes the files in `folder`, then the folder.
void removeFolder(const CString& folder);

// Milliseconds from the performance counter, since an arbitrary start.
double nowMs();

// The times one step took over its runs.
struct Timing {
  double total = 0;
  double best = 1e300;
  double worst = 0;
  int runs = 0;
  void add(double ms) {
    total += ms;
    best = ms < best ? ms : best;
    worst = ms > worst ? ms : worst;
    ++runs;
  }
  double mean() const { return runs ? total / runs : 0; }
};

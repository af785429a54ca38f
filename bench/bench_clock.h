// What the benchmarks that also build natively share: a clock, and a way
// out that says which step failed.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>

inline double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Ends the benchmark `bench` with a line naming the step `what` that failed.
[[noreturn]] inline void failBench(const char* bench, const char* what) {
  std::printf("%s: %s failed\n", bench, what);
  std::fflush(stdout);
  std::exit(1);
}

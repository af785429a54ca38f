// What the benchmarks that also build natively share: a clock, a folder of
// their own, and a way out that says which step failed.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A new folder under the temporary folder, named after the benchmark; the
// benchmark removes it when it is done.
inline std::filesystem::path makeBenchFolder(const std::string& bench) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zarvik-" + bench + "-" + std::to_string(std::rand()));
  std::filesystem::create_directories(folder);
  return folder;
}

// Ends the benchmark `bench` with a line naming the step `what` that failed.
[[noreturn]] inline void failBench(const char* bench, const char* what) {
  std::printf("%s: %s failed\n", bench, what);
  std::fflush(stdout);
  std::exit(1);
}

// The rescue of a damaged vault: a vault of N records (20,000 by default)
// with one byte changed in a leaf page in the middle of its records, then
// the copy kept of it and the whole rescue (recovery of every readable
// record, the new vault built beside it and put in its place), each timed,
// and the search for the marker that a login under a wrong password makes.
// Prints one line per step with the time taken and the records rescued.
//
// Usage: rescue_bench [N]
#include "bench_clock.h"
#include "codec/codec.h"
#include "codec/page_codec.h"
#include "engine_bench_vault.h"
#include "store/engine_access.h"
#include "store/new_vault.h"
#include "store/vault_rescue.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kKey = "bench password 竹影";
const std::string kMarker = "bench marker 15";

[[noreturn]] void fail(const char* what) { failBench("rescue_bench", what); }

// Flips a byte of the last page: at the end of the records' table.
void damageLastPage(const std::string& path) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  const std::streamoff at = size - kCodecPageSize + 512;
  file.seekg(at);
  const char byte = static_cast<char>(file.get() ^ 0x40);
  file.seekp(at);
  file.put(byte);
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 20000;
  const std::filesystem::path folder = makeBenchFolder("rescue-bench");
  const std::string path = (folder / "mydb.dat").string();

  auto start = std::chrono::steady_clock::now();
  fillBenchVault("rescue_bench", path, kKey, kMarker, n);
  const double fillMs = msSince(start);
  const auto bytes = std::filesystem::file_size(path);
  damageLastPage(path);

  if (!OpenDatabase(path.c_str(), kKey)) fail("opening");
  start = std::chrono::steady_clock::now();
  const std::string copy = KeepDamagedCopy(path);
  const double copyMs = msSince(start);
  if (copy.empty()) fail("keeping the copy");
  int rescued = 0;
  start = std::chrono::steady_clock::now();
  if (RescueStoreVault(path, kMarker, &rescued) != kRescued) fail("the rescue");
  const double rescueMs = msSince(start);
  CloseDatabase();
  // What a wrong password costs a login once page 1 does not decrypt: the
  // search for the marker under that key, which finds nothing.
  if (!OpenDatabase(path.c_str(), "a wrong password")) fail("opening under a wrong key");
  start = std::chrono::steady_clock::now();
  if (MarkerSurvives(path, kMarker)) fail("the search under a wrong key");
  const double wrongKeyMs = msSince(start);
  CloseDatabase();

  std::printf("rescue_bench: %d records, %llu bytes, one leaf page damaged\n", n,
              static_cast<unsigned long long>(bytes));
  std::printf("  %-36s %10.1f ms\n", "make the vault (untimed setup)", fillMs);
  std::printf("  %-36s %10.1f ms\n", "keep the damaged copy", copyMs);
  std::printf("  %-36s %10.1f ms   %d records rescued (%d lost)\n", "rescue into a new vault in place", rescueMs,
              rescued, n - rescued);
  std::printf("  %-36s %10.1f ms\n", "look for the marker under a wrong key", wrongKeyMs);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}

// SQLite's own benchmark, test/speedtest1.c from the engine's source, built
// against the project's engine and codec. speedtest1's main runs unchanged;
// this front takes three options of its own off the command line first:
//
//   --zarvik-key TEXT   key every connection right after it opens, as the
//                       store does (sqlite3_key with TEXT's bytes)
//   --zarvik-program    the program's start-up configuration of the engine
//                       (the wiping allocator and what goes with it)
//   --zarvik-cipher     print how long one page coding takes alone and stop
//
// After a run it prints on standard error how many times the page cipher ran
// ("zarvik codings: N"). The count comes from a wrapper round xxteaCode that
// the linker puts in place (--wrap), so the codec itself carries no counter.
#include "codec/codec.h"
#include "codec/page_codec.h"
#include "codec/wiping_allocator.h"
#include "codec/xxtea.h"

#include <time.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern "C" int speedtest1_main(int argc, char** argv);

// The linker sends every call of xxteaCode here.
std::uint64_t g_codings = 0;
extern "C" int __real__Z9xxteaCodePjiPKj(std::uint32_t* words, int n, const std::uint32_t key[4]);
extern "C" int __wrap__Z9xxteaCodePjiPKj(std::uint32_t* words, int n, const std::uint32_t key[4]) {
  ++g_codings;
  return __real__Z9xxteaCodePjiPKj(words, n, key);
}

namespace {

std::string g_key;

int keyOnOpen(sqlite3* db, const char** /*error*/, const void* /*api*/) {
  return sqlite3_key(db, g_key.data(), static_cast<int>(g_key.size()));
}

// Processor time, not wall time: on a busy machine the wall clock times
// the other programs as well.
double cpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Microseconds one page coding takes alone: pages of data-like bytes
// encrypted and decrypted in turn, best of several runs, in processor time.
void printCipherTime() {
  constexpr int kWords = kCodecPageSize / 4;
  constexpr int kPages = 16;
  constexpr int kCodings = 100000;
  std::vector<std::uint32_t> pool(static_cast<std::size_t>(kWords) * kPages);
  std::uint32_t x = 0x12345678u;
  for (std::uint32_t& w : pool) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    w = x;
  }
  const std::uint32_t key[4] = {0x01234567u, 0x89abcdefu, 0xfedcba98u, 0x76543210u};
  double best = 1e300;
  for (int run = 0; run < 5; ++run) {
    const double start = cpuSeconds();
    for (int i = 0; i < kCodings; ++i) {
      std::uint32_t* page = pool.data() + static_cast<std::size_t>(i / 2 % kPages) * kWords;
      __real__Z9xxteaCodePjiPKj(page, i % 2 == 0 ? kWords : -kWords, key);
    }
    const double seconds = cpuSeconds() - start;
    if (seconds < best) best = seconds;
  }
  std::uint32_t fold = 0;
  for (std::uint32_t w : pool) fold ^= w;
  std::printf("zarvik cipher: %.4f us per page coding (check %08x)\n", best / kCodings * 1e6, fold);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  bool program = false;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strcmp(argv[i], "--zarvik-key") == 0 && i + 1 < argc) {
      g_key = argv[++i];
    } else if (i > 0 && std::strcmp(argv[i], "--zarvik-program") == 0) {
      program = true;
    } else if (i > 0 && std::strcmp(argv[i], "--zarvik-cipher") == 0) {
      printCipherTime();
      return 0;
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (program) installWipingAllocator();
  if (!g_key.empty()) sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(keyOnOpen));
  rest.push_back(nullptr);
  const int rc = speedtest1_main(static_cast<int>(rest.size() - 1), rest.data());
  std::fprintf(stderr, "zarvik codings: %llu\n", static_cast<unsigned long long>(g_codings));
  return rc;
}

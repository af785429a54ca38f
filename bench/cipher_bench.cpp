// Throughput of the page cipher: encrypting and decrypting 1024-byte pages
// under a key derived from a password, through the same entry point the
// codec file layer uses (codecTransform). Prints MB/s (10^6 bytes a second).
//
// Built alone as cipher_bench (native), and as part of store_bench on
// Windows, which defines ZARVIK_CIPHER_BENCH_PART and calls
// printCipherThroughput() after its own figures.
#include "codec/page_codec.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace {

double nowSeconds() {
#ifdef _WIN32
  static const double ticksPerSecond = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / ticksPerSecond;
#else
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
#endif
}

constexpr int kPagesInPool = 64;           // pages cycled through (64 KiB: stays in cache)
constexpr long kPagesPerRun = 64L * 1024;  // 64 MiB of pages per timed run
constexpr int kRuns = 3;                   // the best run is reported

volatile std::uint32_t g_sink;  // keeps the results alive

// Megabytes per second for one run of kPagesPerRun pages through op.
double timeRun(PageCodec* codec, std::vector<unsigned char>& pool, int op) {
  std::uint32_t fold = 0;
  const double start = nowSeconds();
  for (long i = 0; i < kPagesPerRun; ++i) {
    unsigned char* page = pool.data() + static_cast<std::size_t>(i % kPagesInPool) * kCodecPageSize;
    const unsigned char* out =
        static_cast<const unsigned char*>(codecTransform(codec, page, static_cast<unsigned>(i + 1), op));
    fold += out[i % kCodecPageSize];
  }
  const double seconds = nowSeconds() - start;
  g_sink = g_sink + fold;
  const double bytes = static_cast<double>(kPagesPerRun) * kCodecPageSize;
  return seconds > 0 ? bytes / seconds / 1e6 : 0;
}

double bestOf(PageCodec* codec, std::vector<unsigned char>& pool, int op) {
  double best = 0;
  for (int run = 0; run < kRuns; ++run) {
    const double mbps = timeRun(codec, pool, op);
    if (mbps > best) best = mbps;
  }
  return best;
}

}  // namespace

// Prints the page cipher's encryption and decryption throughput.
void printCipherThroughput() {
  static const char password[] = "benchmark password";
  CodecKey* key = codecDeriveKey(password, static_cast<int>(sizeof password - 1));
  PageCodec* codec = key != nullptr ? codecCreate(key, kCodecPageSize) : nullptr;
  if (codec == nullptr) {
    codecFreeKey(key);
    std::printf("page cipher: out of memory\n");
    return;
  }
  std::vector<unsigned char> pool(static_cast<std::size_t>(kPagesInPool) * kCodecPageSize);
  std::uint32_t x = 0x12345678u;  // xorshift filler: pages that look like data
  for (unsigned char& b : pool) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<unsigned char>(x);
  }

  timeRun(codec, pool, kCodecWritePage);  // warm-up
  const double encrypt = bestOf(codec, pool, kCodecWritePage);
  const double decrypt = bestOf(codec, pool, kCodecReadPage);
  codecFree(codec);

  std::printf("page cipher (XXTEA, %d-byte pages, best of %d runs of %ld MiB each)\n", kCodecPageSize, kRuns,
              kPagesPerRun * kCodecPageSize / (1024 * 1024));
  std::printf("  encrypt (copy, as pages are written)   %9.1f MB/s\n", encrypt);
  std::printf("  decrypt (in place, as pages are read)  %9.1f MB/s\n", decrypt);
#if defined(__SANITIZE_ADDRESS__)
  std::printf("  (built with AddressSanitizer: figures are not representative)\n");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  std::printf("  (built with AddressSanitizer: figures are not representative)\n");
#endif
#endif
}

#ifndef ZARVIK_CIPHER_BENCH_PART
int main() {
  printCipherThroughput();
  return 0;
}
#endif

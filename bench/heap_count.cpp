#include "heap_count.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kHead = 16;  // each block carries its size in front of it

std::size_t g_now = 0;
std::size_t g_peak = 0;

void* allocate(std::size_t n) {
  unsigned char* raw = static_cast<unsigned char*>(std::malloc(n + kHead));
  if (raw == nullptr) return nullptr;
  std::memcpy(raw, &n, sizeof n);
  g_now += n;
  if (g_now > g_peak) g_peak = g_now;
  return raw + kHead;
}

void release(void* p) {
  if (p == nullptr) return;
  unsigned char* raw = static_cast<unsigned char*>(p) - kHead;
  std::size_t n;
  std::memcpy(&n, raw, sizeof n);
  g_now -= n;
  std::free(raw);
}

}  // namespace

void* operator new(std::size_t n) {
  void* p = allocate(n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

std::size_t heapBytesNow() { return g_now; }
std::size_t heapBytesPeak() { return g_peak; }
void resetHeapPeak() { g_peak = g_now; }

#include "support/freed_blocks.h"

#include "support/read_on_purpose.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

namespace {

// Each block carries its size in front of it.
constexpr std::size_t kHead = 16;

void (*g_look)(const void*, std::size_t) = nullptr;
bool g_looking = false;      // no looking at what the look itself frees
std::size_t g_failFrom = 0;  // requests of at least this many bytes fail; 0: none
int g_failed = 0;

void* allocate(std::size_t n) {
  if (g_failFrom != 0 && n >= g_failFrom) {
    ++g_failed;
    return nullptr;
  }
  unsigned char* raw = static_cast<unsigned char*>(std::malloc(n + kHead));
  if (raw == nullptr) return nullptr;
  std::memcpy(raw, &n, sizeof n);
  return raw + kHead;
}

void release(void* p) {
  if (p == nullptr) return;
  unsigned char* raw = static_cast<unsigned char*>(p) - kHead;
  std::size_t n;
  std::memcpy(&n, raw, sizeof n);
  if (g_look != nullptr && !g_looking) {
    g_looking = true;
    {
      ReadOnPurpose look(p, n);
      g_look(p, n);
    }
    g_looking = false;
  }
  std::free(raw);
}

}  // namespace

FailingLargeAllocations::FailingLargeAllocations(std::size_t bytes) {
  g_failFrom = bytes;
  g_failed = 0;
}
FailingLargeAllocations::~FailingLargeAllocations() { g_failFrom = 0; }
int FailingLargeAllocations::failed() const { return g_failed; }

namespace {

std::string g_secret;
int g_found = 0;

void lookForSecret(const void* block, std::size_t size) {
  const char* bytes = static_cast<const char*>(block);
  if (std::search(bytes, bytes + size, g_secret.begin(), g_secret.end()) != bytes + size) ++g_found;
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

void watchFreedBlocks(void (*look)(const void* block, std::size_t size)) { g_look = look; }

FreedCopies::FreedCopies(std::string secret) {
  g_secret = std::move(secret);
  g_found = 0;
  watchFreedBlocks(lookForSecret);
}

FreedCopies::~FreedCopies() { watchFreedBlocks(nullptr); }

int FreedCopies::count() const { return g_found; }

std::string bytesOf(const wchar_t* text) {
  return std::string(reinterpret_cast<const char*>(text), std::wcslen(text) * sizeof(wchar_t));
}

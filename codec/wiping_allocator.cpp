#include "codec/wiping_allocator.h"

#include "base/secure_wipe.h"

#include <sqlite3.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <cstring>

namespace {

sqlite3_mem_methods g_underneath;  // the allocator the engine had
bool g_installed = false;

// ---- small blocks kept for reuse ---------------------------------------------
//
// Without lookaside slots the engine asks for and lets go of many small
// blocks in every statement. Blocks of the sizes below are therefore kept
// here once they are wiped, a limited number of each, and handed out again
// instead of going through the C library's heap each time. A kept block is
// all zeros but for its first bytes, which link it to the next one kept.

constexpr int kClassSizes[] = {32, 64, 96, 128, 192, 256, 384, 512, 768, 1024, 1536, 2048};
constexpr int kClassCount = sizeof kClassSizes / sizeof kClassSizes[0];
constexpr int kLargestKept = kClassSizes[kClassCount - 1];
constexpr int kKeptPerClass = 64;

struct KeptBlock {
  KeptBlock* next;
};

struct SizeClass {
  KeptBlock* first = nullptr;
  int count = 0;
};

SizeClass g_kept[kClassCount];

// The engine may be used from more than one thread, and with its memory
// counts off it takes no lock of its own around the allocator.
#ifdef _WIN32
SRWLOCK g_keptLock = SRWLOCK_INIT;
void lockKept() { ::AcquireSRWLockExclusive(&g_keptLock); }
void unlockKept() { ::ReleaseSRWLockExclusive(&g_keptLock); }
#else
pthread_mutex_t g_keptLock = PTHREAD_MUTEX_INITIALIZER;
void lockKept() { pthread_mutex_lock(&g_keptLock); }
void unlockKept() { pthread_mutex_unlock(&g_keptLock); }
#endif

// The class a request of n bytes is served from, or -1 for a large one.
int classOf(int n) {
  if (n > kLargestKept) return -1;
  int c = 0;
  while (kClassSizes[c] < n) ++c;
  return c;
}

void* wipingMalloc(int n) {
  const int c = classOf(n);
  if (c < 0) return g_underneath.xMalloc(n);
  lockKept();
  KeptBlock* block = g_kept[c].first;
  if (block) {
    g_kept[c].first = block->next;
    --g_kept[c].count;
  }
  unlockKept();
  if (!block) return g_underneath.xMalloc(kClassSizes[c]);
  block->next = nullptr;
  return block;
}

void wipingFree(void* p) {
  if (!p) return;
  const int size = g_underneath.xSize(p);
  SecureWipe(p, static_cast<std::size_t>(size));
  const int c = classOf(size);
  if (c >= 0 && kClassSizes[c] == size) {
    lockKept();
    const bool keep = g_kept[c].count < kKeptPerClass;
    if (keep) {
      KeptBlock* block = static_cast<KeptBlock*>(p);
      block->next = g_kept[c].first;
      g_kept[c].first = block;
      ++g_kept[c].count;
    }
    unlockKept();
    if (keep) return;
  }
  g_underneath.xFree(p);
}

// A block that grows is moved here rather than by the allocator underneath,
// which would free the old one as it stands. (The engine never passes a null
// block: it allocates those itself.)
void* wipingRealloc(void* p, int n) {
  const int size = g_underneath.xSize(p);
  if (n <= size) return p;
  void* moved = wipingMalloc(n);
  if (!moved) return nullptr;  // p stays as it was
  std::memcpy(moved, p, static_cast<std::size_t>(size));
  wipingFree(p);
  return moved;
}

int wipingRoundup(int n) {
  const int c = classOf(n);
  return c < 0 ? g_underneath.xRoundup(n) : kClassSizes[c];
}

// The engine stops: what is kept (already wiped) goes back to the C library.
void wipingShutdown(void* appData) {
  lockKept();
  for (SizeClass& kept : g_kept) {
    while (KeptBlock* block = kept.first) {
      kept.first = block->next;
      g_underneath.xFree(block);
    }
    kept.count = 0;
  }
  unlockKept();
  if (g_underneath.xShutdown) g_underneath.xShutdown(appData);
}

}  // namespace

int installWipingAllocator() {
  if (g_installed) return SQLITE_OK;
  // The engine picks its own allocator when it first starts; only a stopped
  // engine takes another.
  int rc = sqlite3_initialize();
  if (rc == SQLITE_OK) rc = sqlite3_shutdown();
  if (rc != SQLITE_OK) return rc;
  sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_underneath);
  sqlite3_mem_methods wiping = g_underneath;
  wiping.xMalloc = wipingMalloc;
  wiping.xFree = wipingFree;
  wiping.xRealloc = wipingRealloc;
  wiping.xRoundup = wipingRoundup;
  wiping.xShutdown = wipingShutdown;
  // No connection gets lookaside slots, which the engine would recycle
  // unwiped: what they would hold goes through the wiping allocator.
  rc = sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 0, 0);
  // Nor does the engine count what it allocates (the program reads no
  // memory figures and sets no heap limit): each small block would
  // otherwise also take the engine's own lock and counters on its way
  // through, where the slots took neither.
  if (rc == SQLITE_OK) rc = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  if (rc == SQLITE_OK) rc = sqlite3_config(SQLITE_CONFIG_MALLOC, &wiping);
  g_installed = rc == SQLITE_OK;
  const int started = sqlite3_initialize();
  return rc != SQLITE_OK ? rc : started;
}

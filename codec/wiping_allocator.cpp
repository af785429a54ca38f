#include "codec/wiping_allocator.h"

#include "framework/secure_wipe.h"

#include <sqlite3.h>

#include <cstring>

namespace {

sqlite3_mem_methods g_underneath;  // the allocator the engine had
bool g_installed = false;

void wipingFree(void* p) {
  if (!p) return;
  SecureWipe(p, static_cast<std::size_t>(g_underneath.xSize(p)));
  g_underneath.xFree(p);
}

// A block that grows is moved here rather than by the allocator underneath,
// which would free the old one as it stands. (The engine never passes a null
// block: it allocates those itself.)
void* wipingRealloc(void* p, int n) {
  const int size = g_underneath.xSize(p);
  if (n <= size) return p;
  void* moved = g_underneath.xMalloc(n);
  if (!moved) return nullptr;  // p stays as it was
  std::memcpy(moved, p, static_cast<std::size_t>(size));
  wipingFree(p);
  return moved;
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
  wiping.xFree = wipingFree;
  wiping.xRealloc = wipingRealloc;
  // No connection gets lookaside slots, which the engine would recycle
  // unwiped: what they would hold goes through the wiping allocator.
  rc = sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 0, 0);
  if (rc == SQLITE_OK) rc = sqlite3_config(SQLITE_CONFIG_MALLOC, &wiping);
  g_installed = rc == SQLITE_OK;
  const int started = sqlite3_initialize();
  return rc != SQLITE_OK ? rc : started;
}

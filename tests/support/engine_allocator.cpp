#include "support/engine_allocator.h"

#include "support/read_on_purpose.h"

#include <algorithm>

namespace {

sqlite3_mem_methods g_own;
void (*g_look)(const void*, int) = nullptr;
std::set<void*> g_live;  // every block the engine holds from its own methods, while tracked

void* trackingMalloc(int n) {
  void* p = g_own.xMalloc(n);
  if (p != nullptr) g_live.insert(p);
  return p;
}

void trackingFree(void* p) {
  g_live.erase(p);
  g_own.xFree(p);
}

void* trackingRealloc(void* p, int n) {
  void* moved = g_own.xRealloc(p, n);
  if (moved != nullptr) {
    g_live.erase(p);
    g_live.insert(moved);
  }
  return moved;
}

void watchingFree(void* p) {
  if (p) {
    const int size = g_own.xSize(p);
    ReadOnPurpose look(p, static_cast<std::size_t>(size));
    g_look(p, size);
  }
  g_own.xFree(p);
}

}  // namespace

void replaceEngineAllocator(sqlite3_mem_methods (*change)(sqlite3_mem_methods own)) {
  sqlite3_shutdown();
  sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_own);
  const sqlite3_mem_methods changed = change(g_own);
  sqlite3_config(SQLITE_CONFIG_MALLOC, &changed);
  sqlite3_initialize();
}

void watchEngineFrees(void (*look)(const void* block, int size)) {
  g_look = look;
  replaceEngineAllocator([](sqlite3_mem_methods methods) {
    methods.xFree = watchingFree;
    return methods;
  });
}

void trackLiveEngineBlocks() {
  replaceEngineAllocator([](sqlite3_mem_methods methods) {
    methods.xMalloc = trackingMalloc;
    methods.xFree = trackingFree;
    methods.xRealloc = trackingRealloc;
    return methods;
  });
}

const std::set<void*>& liveEngineBlocks() { return g_live; }

int liveEngineBlocksHolding(const std::string& bytes) {
  int found = 0;
  for (void* p : g_live) {
    const char* block = static_cast<const char*>(p);
    const int size = g_own.xSize(p);
    ReadOnPurpose look(p, static_cast<std::size_t>(size));
    if (std::search(block, block + size, bytes.begin(), bytes.end()) != block + size) ++found;
  }
  return found;
}

const sqlite3_mem_methods& engineOwnAllocator() { return g_own; }

void restoreEngineAllocator() {
  sqlite3_shutdown();
  sqlite3_config(SQLITE_CONFIG_MALLOC, &g_own);
  sqlite3_initialize();
}

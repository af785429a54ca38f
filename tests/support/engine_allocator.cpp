#include "support/engine_allocator.h"

namespace {

sqlite3_mem_methods g_own;
void (*g_look)(const void*, int) = nullptr;

void watchingFree(void* p) {
  if (p) g_look(p, g_own.xSize(p));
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

const sqlite3_mem_methods& engineOwnAllocator() { return g_own; }

void restoreEngineAllocator() {
  sqlite3_shutdown();
  sqlite3_config(SQLITE_CONFIG_MALLOC, &g_own);
  sqlite3_initialize();
}

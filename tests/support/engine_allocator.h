// A test suite's own allocator in place of the engine's, for the suite's
// length: the engine is stopped, changed methods are put in, and it starts
// again.
#pragma once

#include <sqlite3.h>

// Puts change(own) in place of the engine's own methods.
void replaceEngineAllocator(sqlite3_mem_methods (*change)(sqlite3_mem_methods own));

// The same with methods that show every block, with its size, to look just
// before they free it.
void watchEngineFrees(void (*look)(const void* block, int size));

// The engine's own methods, kept while others stand in their place.
const sqlite3_mem_methods& engineOwnAllocator();

// Puts the engine's own methods back.
void restoreEngineAllocator();

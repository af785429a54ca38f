// A test suite's own allocator in place of the engine's, for the suite's
// length: the engine is stopped, changed methods are put in, and it starts
// again.
#pragma once

#include <sqlite3.h>

#include <set>
#include <string>

// Puts change(own) in place of the engine's own methods.
void replaceEngineAllocator(sqlite3_mem_methods (*change)(sqlite3_mem_methods own));

// The same with methods that show every block, with its size, to look just
// before they free it.
void watchEngineFrees(void (*look)(const void* block, int size));

// The same with methods that keep track of every block the engine holds
// from its own methods (beneath whatever is put over them afterwards).
void trackLiveEngineBlocks();
// The blocks the engine holds right now, while they are tracked.
const std::set<void*>& liveEngineBlocks();
// How many of those carry `bytes` somewhere.
int liveEngineBlocksHolding(const std::string& bytes);

// The engine's own methods, kept while others stand in their place.
const sqlite3_mem_methods& engineOwnAllocator();

// Puts the engine's own methods back.
void restoreEngineAllocator();

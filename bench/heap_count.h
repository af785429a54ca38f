// The bytes the program holds through operator new (the C++ heap: every
// buffer of an import or export), now and at the most since the last
// reset. Linking heap_count.cpp puts the process's operator new and delete
// in its place; for benchmarks of their own.
#pragma once

#include <cstddef>

std::size_t heapBytesNow();
std::size_t heapBytesPeak();
// From now on the peak is counted from what is held now.
void resetHeapPeak();

// A look at every block the program gives back through operator delete (the
// C++ heap: strings, vectors, the framework's texts), just before it goes.
// Only for test executables of their own: linking freed_blocks.cpp puts the
// process's operator new and delete in its place.
#pragma once

#include <cstddef>
#include <string>

// From now on every block freed through operator delete is shown to look;
// null stops it.
void watchFreedBlocks(void (*look)(const void* block, std::size_t size));

// While it lives, every request of at least `bytes` through operator new
// fails (std::bad_alloc; null from the nothrow forms), as on a machine that
// cannot give that much memory.
class FailingLargeAllocations {
 public:
  explicit FailingLargeAllocations(std::size_t bytes);
  ~FailingLargeAllocations();
  FailingLargeAllocations(const FailingLargeAllocations&) = delete;
  FailingLargeAllocations& operator=(const FailingLargeAllocations&) = delete;
  // How many requests failed so far.
  int failed() const;
};

// Counts, while it lives, the freed blocks that hold `secret` (its bytes as
// they stand in memory, e.g. UTF-16 for a wide text).
class FreedCopies {
 public:
  explicit FreedCopies(std::string secret);
  ~FreedCopies();
  FreedCopies(const FreedCopies&) = delete;
  FreedCopies& operator=(const FreedCopies&) = delete;
  int count() const;
};

// The bytes of a wide text as they stand in memory.
std::string bytesOf(const wchar_t* text);

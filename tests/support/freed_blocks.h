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

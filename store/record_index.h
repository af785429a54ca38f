// A hash index of records by number (32 bits each, open addressing with
// linear probing): 4 bytes a slot, at most half of them taken, and no node
// per entry. It holds numbers only; the caller hashes and compares the
// texts they stand for. Entries of equal keys may be added many times, and
// a look-up visits each of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class RecordIndex {
 public:
  // Room for count entries; the index never grows beyond it.
  explicit RecordIndex(std::size_t count) {
    std::size_t slots = 16;
    while (slots < 2 * count) slots *= 2;
    slots_.assign(slots, kEmpty);
  }

  void Add(std::size_t hash, std::uint32_t record) {
    std::size_t i = hash & (slots_.size() - 1);
    while (slots_[i] != kEmpty) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = record;
  }

  // Calls found(record) for each entry added under hash (and some others:
  // the caller compares) until it returns true; whether one did.
  template <typename Found>
  bool Find(std::size_t hash, Found found) const {
    for (std::size_t i = hash & (slots_.size() - 1); slots_[i] != kEmpty; i = (i + 1) & (slots_.size() - 1)) {
      if (found(slots_[i])) return true;
    }
    return false;
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  std::vector<std::uint32_t> slots_;
};

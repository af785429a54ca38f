/*
 * Finds the range that holds a code number by binary search in a table generated at build time,
 * then counts on from that range's first code point.
 */
#include "store/gb18030_bmp.h"

#include "gb18030_ranges.h"  // generated at build time

#include <cstddef>
#include <iterator>

static_assert(kGb18030BmpCodes == kGb18030BmpCodeCount, "the table covers every four-byte code of the BMP");

unsigned long Gb18030BmpCodePoint(unsigned long n) {
  if (n >= kGb18030BmpCodeCount) return 0;
  // The last range that begins at or before n.
  std::size_t low = 0, high = std::size(kGb18030BmpRanges);
  while (high - low > 1) {
    const std::size_t middle = (low + high) / 2;
    if (kGb18030BmpRanges[middle][0] <= n) {
      low = middle;
    } else {
      high = middle;
    }
  }
  // A range with code point 0 is a gap, so the offset must not be added there.
  const unsigned long first = kGb18030BmpRanges[low][1];
  return first == 0 ? 0 : first + (n - kGb18030BmpRanges[low][0]);
}

// Tests that look through memory the program freed, or through the whole of
// a live block, read bytes that were never written: memcheck would call
// every such look a use of uninitialised memory. Under valgrind a
// ReadOnPurpose tells memcheck that the bytes it covers are read on purpose
// for its lifetime, and gives them back their own state afterwards, so that
// what memcheck reports elsewhere stays real. Without valgrind's headers (the
// Windows build) it does nothing.
#pragma once

#include <cstddef>
#include <vector>

#if defined(__has_include)
#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define ZARVIK_TESTS_MEMCHECK 1
#endif
#endif

class ReadOnPurpose {
 public:
  ReadOnPurpose(const void* bytes, std::size_t count) : m_bytes(bytes), m_count(count) {
#if ZARVIK_TESTS_MEMCHECK
    if (RUNNING_ON_VALGRIND && count > 0) {
      m_state.resize(count);
      m_saved = VALGRIND_GET_VBITS(bytes, m_state.data(), count) == 1;
      VALGRIND_MAKE_MEM_DEFINED(bytes, count);
    }
#endif
  }
  ~ReadOnPurpose() {
#if ZARVIK_TESTS_MEMCHECK
    if (m_saved) VALGRIND_SET_VBITS(m_bytes, m_state.data(), m_count);
#endif
  }
  ReadOnPurpose(const ReadOnPurpose&) = delete;
  ReadOnPurpose& operator=(const ReadOnPurpose&) = delete;

 private:
  const void* m_bytes;
  std::size_t m_count;
  std::vector<char> m_state;  // memcheck's view of the bytes before
  bool m_saved = false;
};

#include "base/checks.h"

#include <cstdio>
#include <cstdlib>

void ZarvikCheckFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

// Checks of the program's own rules of use (a dialog run while it runs, a
// window or an object attached twice, the store's connection used on a
// thread that does not hold it). Breaking one is a programming error: with
// ZARVIK_CHECKS set (every build of this project, tests included) it is
// reported with its place on the standard error stream and the process ends
// at once, so that it cannot pass quietly.
#pragma once

#if ZARVIK_CHECKS
#define ZARVIK_CHECK(condition) ((condition) ? (void)0 : ::ZarvikCheckFailed(#condition, __FILE__, __LINE__))
#else
#define ZARVIK_CHECK(condition) ((void)0)
#endif

[[noreturn]] void ZarvikCheckFailed(const char* condition, const char* file, int line);

// A file layer over the platform's that kills the process, as a power cut
// or the task manager would, just before its n-th operation of any kind
// (POSIX only: for tests that run the dying work in a child process).
#pragma once

#include <functional>

#ifndef _WIN32
// Makes the codec layer over the dying layer the engine's default, in this
// process only.
void dieAtOperation(int n);

// Runs work in a child process that is killed just before its n-th file
// operation; true when the child was killed, false when work finished first
// (and the test fails unless work returned true).
bool runKilledAt(int n, const std::function<bool()>& work);
#endif

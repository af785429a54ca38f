// A file layer over the platform's that kills the process, as a power cut
// or the task manager would, just before its n-th operation of any kind
// (POSIX only: for tests that run the dying work in a child process).
#pragma once

#ifndef _WIN32
// Makes the codec layer over the dying layer the engine's default, in this
// process only.
void dieAtOperation(int n);
#endif

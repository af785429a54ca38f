/*
 * Kills a process just before a chosen SQLite file operation, so that a test can look at what is
 * left on disk. runKilledAt forks a child, where dieAtOperation sets the counters and registers a
 * VFS that wraps the platform's, with the codec's VFS registered after it. File calls that reach
 * the wrapper are counted by step and then handed on. The counters and the VFS are globals, but
 * runKilledAt sets them up after the fork, so the parent's SQLite keeps its own.
 */
#include "support/dying_vfs.h"

#ifndef _WIN32
#include "codec/codec_testing.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

// base must stay the first member: SQLite knows only a sqlite3_file pointer, and realOf casts it
// back to this struct.
struct DyingFile {
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_vfs* g_platform = nullptr;
// Counting starts at 1, so 0 matches no operation.
int g_dieAt = 0;
int g_operations = 0;

// The kill comes before the operation: with g_dieAt at 3, two are done and the third never starts.
// SIGKILL cannot be caught, so no cleanup runs, yet what was already written stays with the
// system; this is a killed process, not a power cut.
void step() {
  if (++g_operations == g_dieAt) ::raise(SIGKILL);
}

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<DyingFile*>(f)->real; }

// Each method counts a step, then does what the platform's does.
#define DYING_METHOD(name, params, args)      \
  int dying##name params {                    \
    step();                                   \
    return realOf(f)->pMethods->x##name args; \
  }
// Closes the platform's file only; the memory of both structs belongs to SQLite.
DYING_METHOD(Close, (sqlite3_file * f), (realOf(f)))
DYING_METHOD(Read, (sqlite3_file * f, void* buf, int n, sqlite3_int64 at), (realOf(f), buf, n, at))
DYING_METHOD(Write, (sqlite3_file * f, const void* buf, int n, sqlite3_int64 at), (realOf(f), buf, n, at))
DYING_METHOD(Truncate, (sqlite3_file * f, sqlite3_int64 size), (realOf(f), size))
DYING_METHOD(Sync, (sqlite3_file * f, int flags), (realOf(f), flags))
DYING_METHOD(FileSize, (sqlite3_file * f, sqlite3_int64* size), (realOf(f), size))
DYING_METHOD(Lock, (sqlite3_file * f, int level), (realOf(f), level))
DYING_METHOD(Unlock, (sqlite3_file * f, int level), (realOf(f), level))
DYING_METHOD(CheckReservedLock, (sqlite3_file * f, int* out), (realOf(f), out))
DYING_METHOD(FileControl, (sqlite3_file * f, int op, void* arg), (realOf(f), op, arg))
DYING_METHOD(SectorSize, (sqlite3_file * f), (realOf(f)))
DYING_METHOD(DeviceCharacteristics, (sqlite3_file * f), (realOf(f)))
#undef DYING_METHOD

const sqlite3_io_methods kDyingMethods = {1,
                                          dyingClose,
                                          dyingRead,
                                          dyingWrite,
                                          dyingTruncate,
                                          dyingSync,
                                          dyingFileSize,
                                          dyingLock,
                                          dyingUnlock,
                                          dyingCheckReservedLock,
                                          dyingFileControl,
                                          dyingSectorSize,
                                          dyingDeviceCharacteristics,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr};

int dyingOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  step();
  DyingFile* f = reinterpret_cast<DyingFile*>(file);
  // The platform's own file struct lies right behind this one, in the room that szOsFile reserves.
  f->real = reinterpret_cast<sqlite3_file*>(f + 1);
  // The platform gets its own VFS pointer, not the wrapper's, because its methods may read fields
  // such as pAppData that the wrapper leaves null.
  const int rc = g_platform->xOpen(g_platform, name, f->real, flags, outFlags);
  // After a failed open, null methods tell SQLite not to call xClose. The table is version 1, so
  // its null shared memory and mapping entries are not called.
  f->base.pMethods = rc == SQLITE_OK ? &kDyingMethods : nullptr;
  return rc;
}
// In SQLite's delete journal mode, removing the journal is what commits, so a kill here leaves a
// change still to be rolled back.
int dyingDelete(sqlite3_vfs*, const char* name, int syncDir) {
  step();
  return g_platform->xDelete(g_platform, name, syncDir);
}
int dyingAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  step();
  return g_platform->xAccess(g_platform, name, flags, out);
}
// This and the three below change no file, so a kill in them would show no new state and they are
// not counted.
int dyingFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_platform->xFullPathname(g_platform, name, n, out);
}
int dyingRandomness(sqlite3_vfs*, int n, char* out) { return g_platform->xRandomness(g_platform, n, out); }
int dyingSleep(sqlite3_vfs*, int us) { return g_platform->xSleep(g_platform, us); }
int dyingCurrentTime(sqlite3_vfs*, double* now) { return g_platform->xCurrentTime(g_platform, now); }

// Static, because SQLite keeps the pointer after registration.
sqlite3_vfs g_dyingVfs;

}  // namespace

void dieAtOperation(int n) {
  g_dieAt = n;
  g_operations = 0;
  sqlite3_initialize();
  g_platform = sqlite3_vfs_find("unix");
  g_dyingVfs.iVersion = 1;
  g_dyingVfs.szOsFile = static_cast<int>(sizeof(DyingFile)) + g_platform->szOsFile;
  g_dyingVfs.mxPathname = g_platform->mxPathname;
  g_dyingVfs.zName = "dying";
  g_dyingVfs.xOpen = dyingOpen;
  g_dyingVfs.xDelete = dyingDelete;
  g_dyingVfs.xAccess = dyingAccess;
  g_dyingVfs.xFullPathname = dyingFullPathname;
  g_dyingVfs.xRandomness = dyingRandomness;
  g_dyingVfs.xSleep = dyingSleep;
  g_dyingVfs.xCurrentTime = dyingCurrentTime;
  // The 0 keeps this from becoming the default VFS. It must be registered before the next call,
  // which refers to it by name.
  sqlite3_vfs_register(&g_dyingVfs, 0);
  codecRegisterVfs("zarvik-dying", "dying", true);
}

// True means that the child was killed, false that the work ended before operation n. Work of
// three operations gives true for 1 to 3 and false for 4, so a caller can count up until false.
// Only files and the exit status come back: variables the work sets, and expectations that fail in
// it, are lost with the child.
bool runKilledAt(int n, const std::function<bool()>& work) {
  const pid_t child = ::fork();
  // The child leaves through _exit, so it never returns into the test runner or runs the parent's
  // exit handlers.
  if (child == 0) {
    dieAtOperation(n);
    ::_exit(work() ? 0 : 1);
  }
  int status = 0;
  EXPECT_EQ(child, ::waitpid(child, &status, 0));
  if (WIFSIGNALED(status)) {
    // Death by another signal, such as a crash in the work, fails the test here.
    EXPECT_EQ(SIGKILL, WTERMSIG(status));
    return true;
  }
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status)) << "the work failed without being killed";
  return false;
}

#endif

#include "support/fault_vfs.h"

#include "codec/codec_testing.h"

#include <cstring>

namespace {

struct FaultFile {
  sqlite3_file base;
  sqlite3_file* real;
};

struct FaultState {
  bool armed = false;
  FaultMode mode = FaultMode::kTransient;
  int failAt = 0;
  int counted = 0;
  bool fired = false;
} g_fault;

sqlite3_vfs* g_realVfs = nullptr;

struct FaultDevice {
  int sectorSize = 0;  // 0: the platform's own
  int characteristics = 0;
} g_device;

// Counts one operation and tells whether it must fail.
bool shouldFail(bool isWrite) {
  if (g_fault.mode == FaultMode::kDiskFull && !isWrite) return false;
  ++g_fault.counted;
  if (!g_fault.armed) return false;
  const bool fail =
      g_fault.mode == FaultMode::kTransient ? g_fault.counted == g_fault.failAt : g_fault.counted >= g_fault.failAt;
  if (fail) g_fault.fired = true;
  return fail;
}

int failureCode(int ioerr) { return g_fault.mode == FaultMode::kDiskFull ? SQLITE_FULL : ioerr; }

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

int faultClose(sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); }
int faultRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 ofst) {
  if (shouldFail(false)) return failureCode(SQLITE_IOERR_READ);
  return realOf(f)->pMethods->xRead(realOf(f), buf, n, ofst);
}
int faultWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 ofst) {
  if (shouldFail(true)) return failureCode(SQLITE_IOERR_WRITE);
  return realOf(f)->pMethods->xWrite(realOf(f), buf, n, ofst);
}
int faultTruncate(sqlite3_file* f, sqlite3_int64 size) {
  if (shouldFail(true)) return failureCode(SQLITE_IOERR_TRUNCATE);
  return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int faultSync(sqlite3_file* f, int flags) {
  if (shouldFail(false)) return failureCode(SQLITE_IOERR_FSYNC);
  return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int faultFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int faultLock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); }
int faultUnlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int faultCheckReservedLock(sqlite3_file* f, int* out) {
  return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int faultFileControl(sqlite3_file* f, int op, void* arg) {
  return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int faultSectorSize(sqlite3_file* f) {
  return g_device.sectorSize > 0 ? g_device.sectorSize : realOf(f)->pMethods->xSectorSize(realOf(f));
}
int faultDeviceCharacteristics(sqlite3_file* f) {
  return g_device.sectorSize > 0 ? g_device.characteristics : realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}

const sqlite3_io_methods kFaultMethods = {
    1,
    faultClose,
    faultRead,
    faultWrite,
    faultTruncate,
    faultSync,
    faultFileSize,
    faultLock,
    faultUnlock,
    faultCheckReservedLock,
    faultFileControl,
    faultSectorSize,
    faultDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int faultOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  FaultFile* f = reinterpret_cast<FaultFile*>(file);
  f->real = reinterpret_cast<sqlite3_file*>(f + 1);
  int rc = g_realVfs->xOpen(g_realVfs, name, f->real, flags, outFlags);
  f->base.pMethods = rc == SQLITE_OK ? &kFaultMethods : nullptr;
  return rc;
}
int faultDelete(sqlite3_vfs*, const char* name, int syncDir) {
  if (shouldFail(true)) return failureCode(SQLITE_IOERR_DELETE);
  return g_realVfs->xDelete(g_realVfs, name, syncDir);
}
int faultAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_realVfs->xAccess(g_realVfs, name, flags, out);
}
int faultFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_realVfs->xFullPathname(g_realVfs, name, n, out);
}
int faultRandomness(sqlite3_vfs*, int n, char* out) { return g_realVfs->xRandomness(g_realVfs, n, out); }
int faultSleep(sqlite3_vfs*, int us) { return g_realVfs->xSleep(g_realVfs, us); }
int faultCurrentTime(sqlite3_vfs*, double* now) { return g_realVfs->xCurrentTime(g_realVfs, now); }

sqlite3_vfs g_faultVfs;

}  // namespace

void installFaultVfs() {
  if (sqlite3_vfs_find("faulty") != nullptr) return;
  sqlite3_initialize();
  // The platform's own layer sits beneath the default codec layer.
  sqlite3_vfs* platform = sqlite3_vfs_find(nullptr);
  if (std::strcmp(platform->zName, "zarvik") == 0) {
#ifdef _WIN32
    platform = sqlite3_vfs_find("win32");
#else
    platform = sqlite3_vfs_find("unix");
#endif
  }
  g_realVfs = platform;
  g_faultVfs.iVersion = 1;
  g_faultVfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + g_realVfs->szOsFile;
  g_faultVfs.mxPathname = g_realVfs->mxPathname;
  g_faultVfs.zName = "faulty";
  g_faultVfs.xOpen = faultOpen;
  g_faultVfs.xDelete = faultDelete;
  g_faultVfs.xAccess = faultAccess;
  g_faultVfs.xFullPathname = faultFullPathname;
  g_faultVfs.xRandomness = faultRandomness;
  g_faultVfs.xSleep = faultSleep;
  g_faultVfs.xCurrentTime = faultCurrentTime;
  sqlite3_vfs_register(&g_faultVfs, 0);
  codecRegisterVfs(kFaultyCodecVfs, "faulty", false);
}

void armFault(FaultMode mode, int failAt) {
  g_fault = FaultState{};
  g_fault.armed = true;
  g_fault.mode = mode;
  g_fault.failAt = failAt;
}

void disarmFault() { g_fault.armed = false; }
bool faultFired() { return g_fault.fired; }

void setFaultDevice(int sectorSize, int characteristics) {
  g_device.sectorSize = sectorSize > 0 ? sectorSize : 0;
  g_device.characteristics = characteristics;
}

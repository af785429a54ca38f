// A file layer that fails chosen operations, put beneath a codec layer so
// that tests can show what a failing disk does to the encrypted store.
#pragma once

// Name of the codec layer that sits on the failing layer; open connections
// with it (sqlite3_open_v2) to run them over failing files.
constexpr const char* kFaultyCodecVfs = "zarvik-faulty";

enum class FaultMode {
  kTransient,   // only the chosen operation fails
  kPersistent,  // the chosen operation and every one after it fail
  kDiskFull,    // the chosen write and every write after it fail with SQLITE_FULL
};

// Registers the failing layer and the codec layer over it (once).
void installFaultVfs();

// From now on, operation number failAt (1-based; reads, writes, syncs and
// deletes, or writes alone for kDiskFull) fails as mode says.
void armFault(FaultMode mode, int failAt);

// Stops failing; counting goes on.
void disarmFault();

// Whether an operation has failed since the last armFault.
bool faultFired();

// Makes the failing layer report a device of sectorSize-byte sectors with
// the given characteristics (SQLITE_IOCAP_...); a sectorSize below 1 goes
// back to reporting the platform's own.
void setFaultDevice(int sectorSize, int characteristics);

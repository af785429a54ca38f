// The codec file layer: a shim over the platform's file layer that encrypts
// the database file and its rollback journal page by page.
//
// Database file: a page read is decrypted under readKey, a page written is
// encrypted under writeKey. Reads of any size or offset (the header read,
// the engine's direct overflow reads) decrypt whole pages and copy the range
// asked for.
//
// Rollback journal: header, page numbers and checksums stay in the clear;
// each page image is encrypted under readKey, and the checksum stored after
// it is the engine's checksum taken over the encrypted image. The engine
// writes and reads a record as three calls (page number, image, checksum),
// so the layer recognises an image by its size and the checksum by its
// place right after the image. The engine's checksum is its nonce plus a sum
// of sampled image bytes, so moving it between the plain and the encrypted
// image is a shift by the difference of the two sums: a checksum that
// matched its stored image still matches after the shift, and one that did
// not still does not, whatever key is attached.
//
// Rollback copies each journal image back into the database file. The layer
// recognises that write (same buffer, same page, same bytes as the image it
// just handed out) and writes the image exactly as the journal stores it,
// so rolling back needs no key and restores the file's own bytes even under
// a wrong key, no key, or in the middle of a re-key.
//
// The layer reports 512-byte sectors and hides atomic-write, safe-append and
// powersafe-overwrite, so that the journal keeps its classic layout.
#include "codec/codec_vfs.h"

#include "codec/codec.h"

#include <cstring>
#include <new>

namespace {

constexpr int kSectorSize = 512;
constexpr int kPageNumberSize = 4;  // page number and checksum fields of a journal record

// The layer's state for one open file. The underlying file follows it.
struct CodecFile {
  sqlite3_file base;   // our methods; must come first
  sqlite3_file* real;  // the underlying file, right after this struct
  bool isJournal;      // a rollback journal rather than a main database
  CodecFile* owner;    // journal: its database file, or null when not a codec file
  PageCodec* codec;    // database: its codec context; null while plain
  CodecFile* journal;  // database: its open rollback journal; null when none

  // Journal only: what the engine did last, to pair an image with its
  // page number before it and its checksum after it.
  sqlite3_int64 checksumOfst;                 // offset of the checksum expected next; -1: none
  std::uint32_t checksumShift;                // added to that checksum on its way through
  sqlite3_int64 pageNumberOfst;               // offset of the last page number read; -1: none
  std::uint32_t pageNumber;                   // its value
  const void* imageBuffer;                    // engine buffer that received the last image read; null: none
  sqlite3_int64 imageDbOfst;                  // offset of that image's page in the database file
  unsigned char imageStored[kCodecPageSize];  // the image as the journal stores it
  unsigned char imagePlain[kCodecPageSize];   // the image as handed to the engine
};

// One registered layer; the underlying layer is looked up by name once.
struct CodecVfs {
  sqlite3_vfs base;   // our methods; must come first
  sqlite3_vfs* real;  // the layer beneath
};

inline sqlite3_vfs* realVfs(sqlite3_vfs* vfs) { return reinterpret_cast<CodecVfs*>(vfs)->real; }
inline CodecFile* asCodecFile(sqlite3_file* file) { return reinterpret_cast<CodecFile*>(file); }

constexpr int roundUp8(int n) { return (n + 7) & ~7; }

std::uint32_t readBigEndian32(const void* p) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

void writeBigEndian32(unsigned char* b, std::uint32_t v) {
  b[0] = static_cast<unsigned char>(v >> 24);
  b[1] = static_cast<unsigned char>(v >> 16);
  b[2] = static_cast<unsigned char>(v >> 8);
  b[3] = static_cast<unsigned char>(v);
}

// The part of the engine's journal checksum that depends on the image: the
// sum of every 200th byte counted down from 200 bytes before its end.
std::uint32_t imageSampleSum(const unsigned char* image) {
  std::uint32_t sum = 0;
  for (int i = kCodecPageSize - 200; i > 0; i -= 200) sum += image[i];
  return sum;
}

PageCodec* codecOf(CodecFile* f) {
  if (f->isJournal) return f->owner != nullptr ? f->owner->codec : nullptr;
  return f->codec;
}

void forgetJournalTrace(CodecFile* f) {
  f->checksumOfst = -1;
  f->pageNumberOfst = -1;
  f->imageBuffer = nullptr;
}

extern const sqlite3_io_methods codecIoMethods;

// ---- database file -------------------------------------------------------

int codecDbRead(CodecFile* f, void* buf, int iAmt, sqlite3_int64 iOfst) {
  PageCodec* codec = f->codec;
  if (codec == nullptr || codec->readKey == nullptr) {
    return f->real->pMethods->xRead(f->real, buf, iAmt, iOfst);
  }
  unsigned char* out = static_cast<unsigned char*>(buf);
  const sqlite3_int64 end = iOfst + iAmt;
  bool shortRead = false;
  for (sqlite3_int64 page = iOfst - iOfst % kCodecPageSize; page < end; page += kCodecPageSize) {
    const bool whole = page >= iOfst && page + kCodecPageSize <= end;
    unsigned char local[kCodecPageSize];
    unsigned char* dst = whole ? out + (page - iOfst) : local;
    int rc = f->real->pMethods->xRead(f->real, dst, kCodecPageSize, page);
    if (rc == SQLITE_OK) {
      codecTransform(codec, dst, static_cast<unsigned>(page / kCodecPageSize + 1), kCodecReadPage);
    } else if (rc == SQLITE_IOERR_SHORT_READ) {
      // A page cut by the end of the file cannot be decrypted; past the end
      // the underlying layer has zero-filled it, as the engine expects.
      shortRead = true;
    } else {
      return rc;
    }
    if (!whole) {
      const sqlite3_int64 from = page > iOfst ? page : iOfst;
      const sqlite3_int64 to = page + kCodecPageSize < end ? page + kCodecPageSize : end;
      std::memcpy(out + (from - iOfst), local + (from - page), static_cast<std::size_t>(to - from));
    }
  }
  return shortRead ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
}

// A write that puts back the journal image just read, as rollback does.
bool isRollbackWrite(CodecFile* f, const void* buf, int iAmt, sqlite3_int64 iOfst) {
  CodecFile* j = f->journal;
  return j != nullptr && j->imageBuffer == buf && iAmt == kCodecPageSize && j->imageDbOfst == iOfst &&
         std::memcmp(buf, j->imagePlain, kCodecPageSize) == 0;
}

int codecDbWrite(CodecFile* f, const void* buf, int iAmt, sqlite3_int64 iOfst) {
  PageCodec* codec = f->codec;
  if (codec == nullptr) return f->real->pMethods->xWrite(f->real, buf, iAmt, iOfst);
  if (isRollbackWrite(f, buf, iAmt, iOfst)) {
    f->journal->imageBuffer = nullptr;
    return f->real->pMethods->xWrite(f->real, f->journal->imageStored, iAmt, iOfst);
  }
  if (codec->writeKey == nullptr) return f->real->pMethods->xWrite(f->real, buf, iAmt, iOfst);
  // The engine writes whole pages; anything else cannot be encrypted page by
  // page, and is refused rather than written in the clear.
  if (iAmt % kCodecPageSize != 0 || iOfst % kCodecPageSize != 0) return SQLITE_IOERR_WRITE;
  const unsigned char* in = static_cast<const unsigned char*>(buf);
  for (int done = 0; done < iAmt; done += kCodecPageSize) {
    const sqlite3_int64 ofst = iOfst + done;
    void* encrypted = codecTransform(codec, const_cast<unsigned char*>(in + done),
                                     static_cast<unsigned>(ofst / kCodecPageSize + 1), kCodecWritePage);
    int rc = f->real->pMethods->xWrite(f->real, encrypted, kCodecPageSize, ofst);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

// ---- rollback journal ----------------------------------------------------

int codecJournalRead(CodecFile* f, void* buf, int iAmt, sqlite3_int64 iOfst) {
  PageCodec* codec = codecOf(f);
  int rc = f->real->pMethods->xRead(f->real, buf, iAmt, iOfst);
  if (codec == nullptr) return rc;
  unsigned char* bytes = static_cast<unsigned char*>(buf);
  if (rc != SQLITE_OK) {
    forgetJournalTrace(f);
    return rc;
  }
  if (iAmt == kPageNumberSize && iOfst == f->checksumOfst) {
    writeBigEndian32(bytes, readBigEndian32(bytes) + f->checksumShift);
    f->checksumOfst = -1;
  } else if (iAmt == kPageNumberSize) {
    f->pageNumberOfst = iOfst;
    f->pageNumber = readBigEndian32(bytes);
  } else if (iAmt == kCodecPageSize) {
    std::memcpy(f->imageStored, bytes, kCodecPageSize);
    const std::uint32_t storedSum = imageSampleSum(bytes);
    codecTransform(codec, bytes, 0, kCodecReadPage);
    std::memcpy(f->imagePlain, bytes, kCodecPageSize);
    f->checksumOfst = iOfst + kCodecPageSize;
    f->checksumShift = imageSampleSum(bytes) - storedSum;
    f->imageBuffer = buf;
    f->imageDbOfst = f->pageNumberOfst == iOfst - kPageNumberSize && f->pageNumber > 0
                         ? (sqlite3_int64(f->pageNumber) - 1) * kCodecPageSize
                         : -1;
  }
  return rc;
}

int codecJournalWrite(CodecFile* f, const void* buf, int iAmt, sqlite3_int64 iOfst) {
  PageCodec* codec = codecOf(f);
  if (codec == nullptr) return f->real->pMethods->xWrite(f->real, buf, iAmt, iOfst);
  const bool isChecksum = iAmt == kPageNumberSize && iOfst == f->checksumOfst;
  const std::uint32_t shift = f->checksumShift;
  forgetJournalTrace(f);
  if (isChecksum) {
    unsigned char checksum[kPageNumberSize];
    writeBigEndian32(checksum, readBigEndian32(buf) + shift);
    return f->real->pMethods->xWrite(f->real, checksum, iAmt, iOfst);
  }
  if (iAmt == kCodecPageSize) {
    const unsigned char* plain = static_cast<const unsigned char*>(buf);
    const unsigned char* stored = static_cast<const unsigned char*>(
        codecTransform(codec, const_cast<unsigned char*>(plain), 0, kCodecJournalPage));
    int rc = f->real->pMethods->xWrite(f->real, stored, iAmt, iOfst);
    if (rc == SQLITE_OK) {
      f->checksumOfst = iOfst + kCodecPageSize;
      f->checksumShift = imageSampleSum(stored) - imageSampleSum(plain);
    }
    return rc;
  }
  // Page images come only in whole pages of the codec's size; a larger
  // image under a key would be written in the clear, so it is refused.
  if (codec->readKey != nullptr && iAmt > kSectorSize) return SQLITE_IOERR_WRITE;
  return f->real->pMethods->xWrite(f->real, buf, iAmt, iOfst);
}

// ---- io methods ----------------------------------------------------------

int codecClose(sqlite3_file* file) {
  CodecFile* f = asCodecFile(file);
  int rc = f->real->pMethods != nullptr ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
  if (f->isJournal) {
    if (f->owner != nullptr && f->owner->journal == f) f->owner->journal = nullptr;
  } else {
    if (f->journal != nullptr) f->journal->owner = nullptr;
    codecFree(f->codec);
    f->codec = nullptr;
  }
  std::memset(f->imagePlain, 0, sizeof f->imagePlain);
  return rc;
}

int codecRead(sqlite3_file* file, void* buf, int iAmt, sqlite3_int64 iOfst) {
  CodecFile* f = asCodecFile(file);
  return f->isJournal ? codecJournalRead(f, buf, iAmt, iOfst) : codecDbRead(f, buf, iAmt, iOfst);
}

int codecWrite(sqlite3_file* file, const void* buf, int iAmt, sqlite3_int64 iOfst) {
  CodecFile* f = asCodecFile(file);
  return f->isJournal ? codecJournalWrite(f, buf, iAmt, iOfst) : codecDbWrite(f, buf, iAmt, iOfst);
}

int codecTruncate(sqlite3_file* file, sqlite3_int64 size) {
  CodecFile* f = asCodecFile(file);
  if (f->isJournal) forgetJournalTrace(f);
  return f->real->pMethods->xTruncate(f->real, size);
}

int codecSync(sqlite3_file* file, int flags) {
  sqlite3_file* real = asCodecFile(file)->real;
  return real->pMethods->xSync(real, flags);
}

int codecFileSize(sqlite3_file* file, sqlite3_int64* size) {
  sqlite3_file* real = asCodecFile(file)->real;
  return real->pMethods->xFileSize(real, size);
}

int codecLock(sqlite3_file* file, int level) {
  sqlite3_file* real = asCodecFile(file)->real;
  return real->pMethods->xLock(real, level);
}

int codecUnlock(sqlite3_file* file, int level) {
  sqlite3_file* real = asCodecFile(file)->real;
  return real->pMethods->xUnlock(real, level);
}

int codecCheckReservedLock(sqlite3_file* file, int* result) {
  sqlite3_file* real = asCodecFile(file)->real;
  return real->pMethods->xCheckReservedLock(real, result);
}

int codecFileControl(sqlite3_file* file, int op, void* arg) {
  sqlite3_file* real = asCodecFile(file)->real;
  return real->pMethods->xFileControl(real, op, arg);
}

int codecSectorSize(sqlite3_file*) { return kSectorSize; }

int codecDeviceCharacteristics(sqlite3_file* file) {
  sqlite3_file* real = asCodecFile(file)->real;
  const int hidden = SQLITE_IOCAP_ATOMIC | SQLITE_IOCAP_ATOMIC512 | SQLITE_IOCAP_ATOMIC1K | SQLITE_IOCAP_ATOMIC2K |
                     SQLITE_IOCAP_ATOMIC4K | SQLITE_IOCAP_ATOMIC8K | SQLITE_IOCAP_ATOMIC16K | SQLITE_IOCAP_ATOMIC32K |
                     SQLITE_IOCAP_ATOMIC64K | SQLITE_IOCAP_SAFE_APPEND | SQLITE_IOCAP_POWERSAFE_OVERWRITE |
                     SQLITE_IOCAP_BATCH_ATOMIC;
  return real->pMethods->xDeviceCharacteristics(real) & ~hidden;
}

// Version 1: no shared memory (the engine has no WAL) and no memory-mapped
// pages (every page passes through xRead).
const sqlite3_io_methods codecIoMethods = {
    1,                           // iVersion
    codecClose,                  // xClose
    codecRead,                   // xRead: decrypts
    codecWrite,                  // xWrite: encrypts
    codecTruncate,               // xTruncate
    codecSync,                   // xSync
    codecFileSize,               // xFileSize
    codecLock,                   // xLock
    codecUnlock,                 // xUnlock
    codecCheckReservedLock,      // xCheckReservedLock
    codecFileControl,            // xFileControl
    codecSectorSize,             // xSectorSize: 512
    codecDeviceCharacteristics,  // xDeviceCharacteristics: classic journal only
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// ---- vfs methods ---------------------------------------------------------

int codecOpen(sqlite3_vfs* vfs, const char* zName, sqlite3_file* file, int flags, int* outFlags) {
  sqlite3_vfs* real = realVfs(vfs);
  // Only the main database and its rollback journal are encrypted; anything
  // else opens as the underlying layer's own file in our space.
  if ((flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL)) == 0) {
    return real->xOpen(real, zName, file, flags, outFlags);
  }
  CodecFile* f = asCodecFile(file);
  std::memset(f, 0, sizeof *f);
  f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + roundUp8(sizeof(CodecFile)));
  f->isJournal = (flags & SQLITE_OPEN_MAIN_JOURNAL) != 0;
  forgetJournalTrace(f);
  int rc = real->xOpen(real, zName, f->real, flags, outFlags);
  if (rc != SQLITE_OK) {
    f->base.pMethods = nullptr;  // the engine must not close a half-open file
    return rc;
  }
  if (f->isJournal && zName != nullptr) {
    sqlite3_file* db = sqlite3_database_file_object(zName);
    if (db != nullptr && db->pMethods == &codecIoMethods) {
      f->owner = asCodecFile(db);
      f->owner->journal = f;
    }
  }
  f->base.pMethods = &codecIoMethods;
  return SQLITE_OK;
}

int codecDelete(sqlite3_vfs* vfs, const char* zName, int syncDir) {
  return realVfs(vfs)->xDelete(realVfs(vfs), zName, syncDir);
}
int codecAccess(sqlite3_vfs* vfs, const char* zName, int flags, int* result) {
  return realVfs(vfs)->xAccess(realVfs(vfs), zName, flags, result);
}
int codecFullPathname(sqlite3_vfs* vfs, const char* zName, int nOut, char* zOut) {
  return realVfs(vfs)->xFullPathname(realVfs(vfs), zName, nOut, zOut);
}
void* codecDlOpen(sqlite3_vfs* vfs, const char* zPath) { return realVfs(vfs)->xDlOpen(realVfs(vfs), zPath); }
void codecDlError(sqlite3_vfs* vfs, int nByte, char* zErrMsg) { realVfs(vfs)->xDlError(realVfs(vfs), nByte, zErrMsg); }
void (*codecDlSym(sqlite3_vfs* vfs, void* p, const char* zSym))(void) {
  return realVfs(vfs)->xDlSym(realVfs(vfs), p, zSym);
}
void codecDlClose(sqlite3_vfs* vfs, void* handle) { realVfs(vfs)->xDlClose(realVfs(vfs), handle); }
int codecRandomness(sqlite3_vfs* vfs, int nByte, char* zOut) {
  return realVfs(vfs)->xRandomness(realVfs(vfs), nByte, zOut);
}
int codecSleep(sqlite3_vfs* vfs, int microseconds) { return realVfs(vfs)->xSleep(realVfs(vfs), microseconds); }
int codecCurrentTime(sqlite3_vfs* vfs, double* now) { return realVfs(vfs)->xCurrentTime(realVfs(vfs), now); }
int codecGetLastError(sqlite3_vfs* vfs, int n, char* z) {
  return realVfs(vfs)->xGetLastError != nullptr ? realVfs(vfs)->xGetLastError(realVfs(vfs), n, z) : 0;
}
int codecCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
  sqlite3_vfs* real = realVfs(vfs);
  if (real->iVersion >= 2 && real->xCurrentTimeInt64 != nullptr) return real->xCurrentTimeInt64(real, now);
  double day = 0;
  int rc = real->xCurrentTime(real, &day);
  *now = static_cast<sqlite3_int64>(day * 86400000.0);
  return rc;
}

CodecVfs* makeCodecVfs(const char* name, sqlite3_vfs* real) {
  CodecVfs* v = new (std::nothrow) CodecVfs{};
  if (v == nullptr) return nullptr;
  v->real = real;
  sqlite3_vfs& b = v->base;
  b.iVersion = 2;
  b.szOsFile = roundUp8(sizeof(CodecFile)) + real->szOsFile;
  b.mxPathname = real->mxPathname;
  b.zName = name;
  b.xOpen = codecOpen;
  b.xDelete = codecDelete;
  b.xAccess = codecAccess;
  b.xFullPathname = codecFullPathname;
  b.xDlOpen = codecDlOpen;
  b.xDlError = codecDlError;
  b.xDlSym = codecDlSym;
  b.xDlClose = codecDlClose;
  b.xRandomness = codecRandomness;
  b.xSleep = codecSleep;
  b.xCurrentTime = codecCurrentTime;
  b.xGetLastError = codecGetLastError;
  b.xCurrentTimeInt64 = codecCurrentTimeInt64;
  return v;
}

constexpr const char* kDefaultVfsName = "zarvik";

}  // namespace

int codecRegisterVfs(const char* name, const char* underlying, bool makeDefault) {
  if (sqlite3_vfs* existing = sqlite3_vfs_find(name)) {
    return sqlite3_vfs_register(existing, makeDefault ? 1 : 0);
  }
  sqlite3_vfs* real = sqlite3_vfs_find(underlying);
  if (real == nullptr) return SQLITE_ERROR;
  // Registered layers live as long as the process; the engine keeps them.
  CodecVfs* v = makeCodecVfs(name, real);
  if (v == nullptr) return SQLITE_NOMEM;
  return sqlite3_vfs_register(&v->base, makeDefault ? 1 : 0);
}

extern "C" int zarvikCodecInit(const char*) {
  // Called at the end of sqlite3_initialize, when the platform's own layer
  // has just been made the default again.
  sqlite3_vfs* platform = sqlite3_vfs_find(nullptr);
  if (platform == nullptr) return SQLITE_ERROR;
  if (std::strcmp(platform->zName, kDefaultVfsName) == 0) return SQLITE_OK;
  return codecRegisterVfs(kDefaultVfsName, platform->zName, true);
}

PageCodec** codecContextSlot(sqlite3* db) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || file == nullptr ||
      file->pMethods != &codecIoMethods) {
    return nullptr;
  }
  return &asCodecFile(file)->codec;
}

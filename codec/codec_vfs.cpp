// The codec file layer: a shim over the platform's file layer that encrypts
// the database file and its rollback journal page by page.
//
// Database file: a page read is decrypted under readKey, a page written is
// encrypted under writeKey. Reads of any size or offset (the header read,
// the engine's direct overflow reads) decrypt whole pages and copy the range
// asked for. Page 1, of which the engine reads 16 bytes at every transaction
// start, is decrypted once for as long as its stored bytes stay the same
// (the codec keeps the plain copy; see codecDecryptPage1); a write of page 1,
// a truncate and a change of readKey drop that copy.
//
// Page size: the cipher works on blocks of exactly 1024 bytes, so a keyed
// database keeps 1024-byte pages. The layer refuses the page_size pragma for
// any other size with an error (the engine changes nothing then), and as a
// last line refuses to write a page 1 that declares another size or to cut
// the file inside a page, which is how a VACUUM to another size (asked for
// through another schema's pragma) or a backup from a file of another size
// would end; such a statement fails and is rolled back.
//
// Rollback journal: header, page numbers and checksums stay in the clear;
// each page image is encrypted under readKey, and the checksum stored after
// it is the engine's checksum taken over the encrypted image. The engine
// writes and reads a record as three calls (page number, image, checksum),
// so the layer recognises an image by its place, right after a page number,
// and the checksum by its place right after the image. The one record that
// is not a page is the super-journal name of a commit over attached
// databases: it follows the lock-byte page's number, and it and its tail
// (length, checksum, magic) pass in the clear. Under a key an image of any
// size but 1024 bytes is refused rather than written in the clear. The
// engine's checksum is its nonce plus a sum of sampled image bytes, so
// moving it between the plain and the encrypted image is a shift by the
// difference of the two sums: a checksum that matched its stored image still
// matches after the shift, and one that did not still does not, whatever
// key is attached.
//
// Rollback copies each journal image back into the database file. The layer
// recognises that write (same buffer, same page, same bytes as the image it
// just handed out) and writes the image exactly as the journal stores it,
// so rolling back needs no key and restores the file's own bytes even under
// a wrong key, no key, or in the middle of a re-key.
//
// Sectors: the layer hides atomic-write, safe-append and powersafe-overwrite,
// so that the journal keeps its classic layout, and reports 512-byte sectors
// as long as the layer beneath has powersafe overwrite, as the platform's
// own layer has by default on Windows and Unix (SQLITE_POWERSAFE_OVERWRITE=1):
// a crash in the middle of a write damages no bytes outside it, so a
// 1024-byte page, always written whole, never tears a neighbour that the
// journal does not hold, and the journal has a 512-byte header. Over a layer
// without it (a device that may tear a whole larger sector, or the engine's
// crash simulator) the layer passes that sector size up instead, so that the
// engine journals every page sharing a sector with a write; the journal's
// header then fills a sector too, which the place-based recognition above
// keeps in the clear. Whoever changes the layer beneath must keep this
// pairing: reporting 512 over a layer that tears larger sectors loses
// committed pages in a crash.
#include "codec/codec_vfs.h"

#include "base/secure_wipe.h"
#include "codec/codec_testing.h"

#include <cstring>
#include <new>

namespace {

constexpr int kSectorSize = 512;
constexpr int kPageNumberSize = 4;  // page number and checksum fields of a journal record

// The journal record that holds a super-journal name starts with the number
// of the lock-byte page, which no page record can carry; after the name come
// its length, its checksum and the journal magic.
constexpr int kSuperJournalTailSize = 4 + 4 + 8;

// The lock-byte page: the page holding the engine's lock bytes, 1 GiB into
// the file unless a test has moved them (asking with 0 changes nothing).
std::uint32_t lockBytePage() {
  const int pendingByte = sqlite3_test_control(SQLITE_TESTCTRL_PENDING_BYTE, 0u);
  return static_cast<std::uint32_t>((pendingByte > 0 ? pendingByte : 0x40000000) / kCodecPageSize + 1);
}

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
  sqlite3_int64 pageNumberOfst;               // offset of the last page number read or written; -1: none
  std::uint32_t pageNumber;                   // its value
  sqlite3_int64 superTailOfst;                // offset of a super-journal name's tail being written; -1: none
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
  f->superTailOfst = -1;
  f->imageBuffer = nullptr;
}

// Whether a journal read or write at ofst comes right after a page number,
// which is where, and only where, the engine puts a page image.
bool followsPageNumber(const CodecFile* f, sqlite3_int64 ofst) {
  return f->pageNumberOfst >= 0 && f->pageNumberOfst + kPageNumberSize == ofst;
}

// Parses a page_size pragma's value as the engine does (an optional sign,
// then decimal digits or 0x and hex digits); false when it is no number.
bool parsePageSize(const char* text, long long* value) {
  if (text == nullptr) return false;
  const char* p = text;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  int base = 10;
  if (!negative && p == text && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  long long v = 0;
  int digits = 0;
  for (;; ++p, ++digits) {
    int d;
    if (*p >= '0' && *p <= '9') {
      d = *p - '0';
    } else if (base == 16 && *p >= 'a' && *p <= 'f') {
      d = *p - 'a' + 10;
    } else if (base == 16 && *p >= 'A' && *p <= 'F') {
      d = *p - 'A' + 10;
    } else {
      break;
    }
    if (v > 0xffffffffLL) return false;
    v = v * base + d;
  }
  if (digits == 0) return false;
  *value = negative ? -v : v;
  return true;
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
  // A read of part of a page decrypts the whole page here first: wiped
  // before it goes out of scope, whichever way the read ends.
  unsigned char local[kCodecPageSize];
  bool usedLocal = false;
  for (sqlite3_int64 page = iOfst - iOfst % kCodecPageSize; page < end; page += kCodecPageSize) {
    const bool whole = page >= iOfst && page + kCodecPageSize <= end;
    usedLocal = usedLocal || !whole;
    unsigned char* dst = whole ? out + (page - iOfst) : local;
    int rc = f->real->pMethods->xRead(f->real, dst, kCodecPageSize, page);
    if (rc == SQLITE_OK && page == 0) {
      codecDecryptPage1(codec, dst);
    } else if (rc == SQLITE_OK) {
      codecTransform(codec, dst, static_cast<unsigned>(page / kCodecPageSize + 1), kCodecReadPage);
    } else if (rc == SQLITE_IOERR_SHORT_READ) {
      // A page cut by the end of the file cannot be decrypted; past the end
      // the underlying layer has zero-filled it, as the engine expects.
      shortRead = true;
    } else {
      if (usedLocal) SecureWipe(local, sizeof local);
      return rc;
    }
    if (!whole) {
      const sqlite3_int64 from = page > iOfst ? page : iOfst;
      const sqlite3_int64 to = page + kCodecPageSize < end ? page + kCodecPageSize : end;
      std::memcpy(out + (from - iOfst), local + (from - page), static_cast<std::size_t>(to - from));
    }
  }
  if (usedLocal) SecureWipe(local, sizeof local);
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
  if (iOfst < kCodecPageSize) codecForgetPage1(codec);
  if (isRollbackWrite(f, buf, iAmt, iOfst)) {
    f->journal->imageBuffer = nullptr;
    return f->real->pMethods->xWrite(f->real, f->journal->imageStored, iAmt, iOfst);
  }
  if (codec->writeKey == nullptr) return f->real->pMethods->xWrite(f->real, buf, iAmt, iOfst);
  // The engine writes whole pages; anything else cannot be encrypted page by
  // page, and is refused rather than written in the clear.
  if (iAmt % kCodecPageSize != 0 || iOfst % kCodecPageSize != 0) return SQLITE_IOERR_WRITE;
  const unsigned char* in = static_cast<const unsigned char*>(buf);
  // A page 1 that declares another page size (bytes 16-17, big-endian) would
  // leave a file the cipher's blocks do not fit.
  if (iOfst == 0 && (in[16] << 8 | in[17]) != kCodecPageSize) return SQLITE_IOERR_WRITE;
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
  } else if (iAmt != kCodecPageSize || !followsPageNumber(f, iOfst)) {
    // Header fields, or the super-journal name: read as stored. (The image
    // just read stays remembered until rollback writes it back.)
    f->checksumOfst = -1;
    f->pageNumberOfst = -1;
  } else {
    std::memcpy(f->imageStored, bytes, kCodecPageSize);
    const std::uint32_t storedSum = imageSampleSum(bytes);
    codecTransform(codec, bytes, 0, kCodecReadPage);
    std::memcpy(f->imagePlain, bytes, kCodecPageSize);
    f->checksumOfst = iOfst + kCodecPageSize;
    f->checksumShift = imageSampleSum(bytes) - storedSum;
    f->imageBuffer = buf;
    f->imageDbOfst = f->pageNumber > 0 ? (sqlite3_int64(f->pageNumber) - 1) * kCodecPageSize : -1;
    f->pageNumberOfst = -1;
  }
  return rc;
}

int codecJournalWrite(CodecFile* f, const void* buf, int iAmt, sqlite3_int64 iOfst) {
  PageCodec* codec = codecOf(f);
  if (codec == nullptr) return f->real->pMethods->xWrite(f->real, buf, iAmt, iOfst);
  const bool isChecksum = iAmt == kPageNumberSize && iOfst == f->checksumOfst;
  const bool isRecordBody = followsPageNumber(f, iOfst);
  const std::uint32_t pageNumber = f->pageNumber;
  const bool inSuperTail =
      f->superTailOfst >= 0 && iOfst >= f->superTailOfst && iOfst + iAmt <= f->superTailOfst + kSuperJournalTailSize;
  const sqlite3_int64 superTailOfst = f->superTailOfst;
  const std::uint32_t shift = f->checksumShift;
  forgetJournalTrace(f);
  if (isChecksum) {
    unsigned char checksum[kPageNumberSize];
    writeBigEndian32(checksum, readBigEndian32(buf) + shift);
    return f->real->pMethods->xWrite(f->real, checksum, iAmt, iOfst);
  }
  if (inSuperTail) {
    f->superTailOfst = superTailOfst;
    return f->real->pMethods->xWrite(f->real, buf, iAmt, iOfst);
  }
  if (isRecordBody && pageNumber == lockBytePage()) {
    // A super-journal name: a file name, not a page.
    f->superTailOfst = iOfst + iAmt;
    return f->real->pMethods->xWrite(f->real, buf, iAmt, iOfst);
  }
  if (isRecordBody) {
    if (codec->readKey == nullptr) return f->real->pMethods->xWrite(f->real, buf, iAmt, iOfst);
    // Only whole pages of the cipher's size can be encrypted; any other
    // image is refused rather than written in the clear.
    if (iAmt != kCodecPageSize) return SQLITE_IOERR_WRITE;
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
  if (iAmt == kPageNumberSize) {
    f->pageNumberOfst = iOfst;
    f->pageNumber = readBigEndian32(buf);
  }
  // Header fields and page numbers.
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
  SecureWipe(f->imagePlain, sizeof f->imagePlain);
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
  // Cutting an encrypted file inside a page would cut a cipher block.
  if (!f->isJournal && f->codec != nullptr && size % kCodecPageSize != 0) return SQLITE_IOERR_TRUNCATE;
  if (!f->isJournal && f->codec != nullptr) codecForgetPage1(f->codec);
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
  CodecFile* f = asCodecFile(file);
  if (op == SQLITE_FCNTL_PRAGMA && !f->isJournal && f->codec != nullptr) {
    // A keyed database keeps the cipher's page size: setting any other
    // fails here, before the engine changes anything (a VACUUM afterwards
    // keeps 1024 too, since the size it would use is never recorded).
    char** args = static_cast<char**>(arg);
    long long size = 0;
    if (sqlite3_stricmp(args[1], "page_size") == 0 && args[2] != nullptr &&
        (!parsePageSize(args[2], &size) || size != kCodecPageSize)) {
      args[0] = sqlite3_mprintf("an encrypted database keeps %d-byte pages", kCodecPageSize);
      return SQLITE_ERROR;
    }
  }
  return f->real->pMethods->xFileControl(f->real, op, arg);
}

int codecSectorSize(sqlite3_file* file) {
  // Where the layer beneath may tear the bytes around a write, the engine
  // must know how far (see the opening comment).
  sqlite3_file* real = asCodecFile(file)->real;
  if (real->pMethods->xDeviceCharacteristics(real) & SQLITE_IOCAP_POWERSAFE_OVERWRITE) return kSectorSize;
  const int beneath = real->pMethods->xSectorSize(real);
  return beneath > kSectorSize ? beneath : kSectorSize;
}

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
    codecSectorSize,             // xSectorSize: 512 over powersafe overwrite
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

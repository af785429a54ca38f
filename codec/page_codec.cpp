#include "codec/page_codec.h"

#include "base/secure_wipe.h"
#include "codec/md5.h"
#include "codec/xxtea.h"

#include <sqlite3.h>

#include <cstring>

namespace {

void loadWords(std::uint32_t* words, const unsigned char* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    const unsigned char* b = bytes + 4 * i;
    words[i] = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
  }
}

void storeWords(unsigned char* bytes, const std::uint32_t* words, int count) {
  for (int i = 0; i < count; ++i) {
    unsigned char* b = bytes + 4 * i;
    b[0] = static_cast<unsigned char>(words[i]);
    b[1] = static_cast<unsigned char>(words[i] >> 8);
    b[2] = static_cast<unsigned char>(words[i] >> 16);
    b[3] = static_cast<unsigned char>(words[i] >> 24);
  }
}

// Encrypts (direction > 0) or decrypts (direction < 0) the pageSize bytes
// at page in place, one block of kCodecPageSize bytes at a time. Each block
// is read as little-endian words into a local buffer, so that the page
// needs no particular alignment and the byte order is the file's, whatever
// the host; the buffer is wiped when done.
void codePage(unsigned char* page, int pageSize, int direction, const CodecKey* key) {
  std::uint32_t words[kCodecPageSize / 4];
  for (int done = 0; done < pageSize; done += kCodecPageSize) {
    const int count = kCodecPageSize / 4;
    loadWords(words, page + done, count);
    xxteaCode(words, direction * count, key->k);
    storeWords(page + done, words, count);
  }
  SecureWipe(words, sizeof words);
}

}  // namespace

CodecKey* codecDeriveKey(const void* bytes, int n) {
  if (bytes == nullptr || n < 1) return nullptr;
  CodecKey* key = static_cast<CodecKey*>(sqlite3_malloc(sizeof(CodecKey)));
  if (key == nullptr) return nullptr;
  unsigned char digest[kMd5DigestSize];
  md5Digest(bytes, static_cast<std::size_t>(n), digest);
  loadWords(key->k, digest, 4);
  SecureWipe(digest, sizeof digest);
  return key;
}

void codecFreeKey(CodecKey* key) {
  if (key == nullptr) return;
  SecureWipe(key, sizeof *key);
  sqlite3_free(key);
}

PageCodec* codecCreate(CodecKey* key, int pageSize) {
  PageCodec* codec = static_cast<PageCodec*>(sqlite3_malloc(sizeof(PageCodec)));
  if (codec == nullptr) return nullptr;
  codec->scratch = static_cast<unsigned char*>(sqlite3_malloc(pageSize));
  if (codec->scratch == nullptr) {
    sqlite3_free(codec);
    return nullptr;
  }
  std::memset(codec->scratch, 0, static_cast<std::size_t>(pageSize));
  codec->readKey = key;
  codec->writeKey = key;
  codec->pageSize = pageSize;
  codec->page1Known = false;
  return codec;
}

void codecFree(PageCodec* codec) {
  if (codec == nullptr) return;
  if (codec->writeKey != codec->readKey) codecFreeKey(codec->writeKey);
  codecFreeKey(codec->readKey);
  SecureWipe(codec->scratch, static_cast<std::size_t>(codec->pageSize));
  sqlite3_free(codec->scratch);
  SecureWipe(codec, sizeof *codec);
  sqlite3_free(codec);
}

void codecDecryptPage1(PageCodec* codec, unsigned char* page) {
  // XXTEA is deterministic: the same stored bytes under the same key give
  // the same plain page, so comparing the stored bytes is enough, and also
  // catches a page 1 written by another connection or process.
  if (codec->page1Known && std::memcmp(page, codec->page1Stored, kCodecPageSize) == 0) {
    std::memcpy(page, codec->page1Plain, kCodecPageSize);
    return;
  }
  std::memcpy(codec->page1Stored, page, kCodecPageSize);
  codePage(page, kCodecPageSize, -1, codec->readKey);
  std::memcpy(codec->page1Plain, page, kCodecPageSize);
  codec->page1Known = true;
}

void codecForgetPage1(PageCodec* codec) {
  if (!codec->page1Known) return;
  SecureWipe(codec->page1Plain, sizeof codec->page1Plain);
  codec->page1Known = false;
}

void* codecTransform(PageCodec* codec, void* page, unsigned /*pageNumber*/, int op) {
  if (codec == nullptr) return page;
  unsigned char* bytes = static_cast<unsigned char*>(page);
  switch (op) {
    case 0:
    case 2:
    case kCodecReadPage:
      if (codec->readKey != nullptr) codePage(bytes, codec->pageSize, -1, codec->readKey);
      return page;
    case kCodecWritePage:
    case kCodecJournalPage: {
      const CodecKey* key = op == kCodecWritePage ? codec->writeKey : codec->readKey;
      if (key == nullptr) return page;
      std::memcpy(codec->scratch, bytes, static_cast<std::size_t>(codec->pageSize));
      codePage(codec->scratch, codec->pageSize, 1, key);
      return codec->scratch;
    }
    default: return page;
  }
}

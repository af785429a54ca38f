// The page codec: a 128-bit key derived from the login password, and the
// transformation of one database page under it (one XXTEA block per page).
#pragma once

#include <cstdint>

// Every page of an encrypted database is this size; the engine is built
// with it as its default and the codec works in units of it.
constexpr int kCodecPageSize = 1024;

// A key: the MD5 digest of the key bytes, read as four little-endian words.
// Lives in a heap block of its own, made by codecDeriveKey.
struct CodecKey {
  std::uint32_t k[4];
};

// The codec context of one encrypted database.
struct PageCodec {
  CodecKey* readKey;       // decrypts pages read from the file and encrypts journal images; null: as they stand
  CodecKey* writeKey;      // encrypts pages written to the file; null: written as they stand.
                           // Outside a re-key the same block as readKey.
  int pageSize;            // page size the scratch buffer was made for
  unsigned char* scratch;  // room for one encrypted page copy

  // Page 1 as the file stored it when it was last decrypted, and what that
  // gave under readKey. The engine reads a few bytes of page 1 at every
  // transaction start (the change counter); while the stored bytes are
  // unchanged those reads are served from here, whoever wrote the file.
  bool page1Known;
  unsigned char page1Stored[kCodecPageSize];
  unsigned char page1Plain[kCodecPageSize];
};

// What the storage layer is doing with a page when it asks for a transform.
enum CodecOp {
  kCodecReadPage = 3,     // a page read from the database file: decrypt in place under readKey
  kCodecWritePage = 6,    // a page about to be written to the database file: copy encrypted under writeKey
  kCodecJournalPage = 7,  // a page image about to be saved in the journal: copy encrypted under readKey
};

// Derives a key from n bytes; null when bytes is null, n < 1, or memory runs out.
CodecKey* codecDeriveKey(const void* bytes, int n);

// Releases a key block, wiping it first. Null is ignored.
void codecFreeKey(CodecKey* key);

// Makes a context whose readKey and writeKey both refer to key. Null when
// memory runs out (the key is then not taken over).
PageCodec* codecCreate(CodecKey* key, int pageSize);

// Releases the context, its key blocks (one block if both refer to the same)
// and its scratch buffer, wiping them. Null is ignored.
void codecFree(PageCodec* codec);

// Decrypts page 1 as read from the file, in place, under readKey (which must
// be present): from the copy kept of it when the stored bytes are those last
// decrypted, otherwise with the cipher, keeping a copy for the next time.
void codecDecryptPage1(PageCodec* codec, unsigned char* page);

// Drops the copy of page 1, wiping it: its stored bytes or readKey change.
void codecForgetPage1(PageCodec* codec);

// Transforms one page of pageSize bytes. kCodecReadPage works in place and
// returns page; the two write operations leave page untouched and return an
// encrypted copy in scratch, valid until the next call, or page itself when
// the key they need is none. The page number takes no part.
void* codecTransform(PageCodec* codec, void* page, unsigned pageNumber, int op);

// The file format pinned down by known pages: a slip in how the MD5 digest
// or the page become XXTEA words would still let every page decrypt to what
// it was, and pass every test that only goes there and back. These vectors
// were computed apart from this code base, with Python's hashlib and an
// XXTEA written from the published 1998 reference.
#include "codec/codec.h"
#include "codec/md5.h"
#include "codec/page_codec.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The page whose byte i is i mod 256.
Bytes countingPage() {
  Bytes page(kCodecPageSize);
  for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<unsigned char>(i % 256);
  return page;
}

std::string hex(const unsigned char* bytes, std::size_t n) {
  std::string text;
  char two[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    text += two;
  }
  return text;
}

std::string md5Hex(const Bytes& bytes) {
  unsigned char digest[kMd5DigestSize];
  md5Digest(bytes.data(), bytes.size(), digest);
  return hex(digest, kMd5DigestSize);
}

struct PageVector {
  const char* name;
  std::string key;       // the key bytes: a password's UTF-8
  const char* keyMd5;    // the digest the key words come from
  const char* begins;    // the first 16 bytes of the encrypted counting page
  const char* wholeMd5;  // the MD5 digest of all its 1024 bytes
};

void PrintTo(const PageVector& v, std::ostream* out) { *out << v.name; }

const PageVector kVectors[] = {
    {"Bamboo", "bamboo", "82960335036ff4ddc124b78af7777ee4", "bcf2db31e90506131394935c91b18c15",
     "42bc4319fddc9e14bce96a589c377e1f"},
    {"ChineseName", "\xe7\xab\xb9\xe5\xbd\xb1", "c456296e5771121e58968aa58d80496c", "b3cb7b30795846fecafa85fa2832baa0",
     "75f4908a593aa8daae6f86c6c264a382"},
};

class PageVectorTest : public ::testing::TestWithParam<PageVector> {};

TEST_P(PageVectorTest, KeyWordsAreTheDigestReadLittleEndian) {
  const PageVector& v = GetParam();
  CodecKey* key = codecDeriveKey(v.key.data(), static_cast<int>(v.key.size()));
  ASSERT_NE(nullptr, key);
  unsigned char bytes[16];
  for (int w = 0; w < 4; ++w) {
    for (int b = 0; b < 4; ++b) bytes[4 * w + b] = static_cast<unsigned char>(key->k[w] >> (8 * b));
  }
  codecFreeKey(key);
  EXPECT_EQ(v.keyMd5, hex(bytes, 16));
}

TEST_P(PageVectorTest, CodecWritesTheKnownPageInFileAndJournalAlike) {
  const PageVector& v = GetParam();
  PageCodec* codec = codecCreate(codecDeriveKey(v.key.data(), static_cast<int>(v.key.size())), kCodecPageSize);
  ASSERT_NE(nullptr, codec);
  Bytes page = countingPage();
  for (const auto& [pageNumber, op] :
       {std::pair{1u, kCodecWritePage}, std::pair{1u, kCodecJournalPage}, std::pair{9u, kCodecWritePage}}) {
    const auto* out = static_cast<const unsigned char*>(codecTransform(codec, page.data(), pageNumber, op));
    const Bytes encrypted(out, out + kCodecPageSize);
    EXPECT_EQ(v.begins, hex(encrypted.data(), 16)) << "page " << pageNumber << ", op " << op;
    EXPECT_EQ(v.wholeMd5, md5Hex(encrypted)) << "page " << pageNumber << ", op " << op;
  }
  EXPECT_EQ(countingPage(), page);  // writing left the cached page as it was

  // And the stored page reads back as the counting page.
  const auto* out = static_cast<const unsigned char*>(codecTransform(codec, page.data(), 1, kCodecWritePage));
  Bytes stored(out, out + kCodecPageSize);
  codecTransform(codec, stored.data(), 1, kCodecReadPage);
  EXPECT_EQ(countingPage(), stored);
  codecFree(codec);
}

// Through the engine and its file layer: the counting page written as a
// page of a real encrypted database stands in the file as the vector says.
TEST_P(PageVectorTest, EngineStoresTheKnownPageInARealFile) {
  const PageVector& v = GetParam();
  TempDir dir;
  const std::string path = dir.file("mydb.dat");
  sqlite3* db = openWithKey(path, v.key);
  ASSERT_NE(nullptr, db);
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "create table key(key TEXT)", nullptr, nullptr, nullptr));
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "UPDATE sqlite_dbpage SET data=?1 WHERE pgno=2", -1, &stmt, nullptr));
  const Bytes page = countingPage();
  sqlite3_bind_blob(stmt, 1, page.data(), static_cast<int>(page.size()), SQLITE_STATIC);
  EXPECT_EQ(SQLITE_DONE, sqlite3_step(stmt));
  sqlite3_finalize(stmt);
  sqlite3_close(db);

  const Bytes file = readFileBytes(path);
  ASSERT_EQ(2u * kCodecPageSize, file.size());
  const Bytes stored = plainPage(file, 2, "");
  EXPECT_EQ(v.begins, hex(stored.data(), 16));
  EXPECT_EQ(v.wholeMd5, md5Hex(stored));
}

INSTANTIATE_TEST_SUITE_P(Keys, PageVectorTest, ::testing::ValuesIn(kVectors),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

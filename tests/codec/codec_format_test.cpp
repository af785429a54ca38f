// What an encrypted database looks like on disk, and how the codec treats
// files under the wrong key, under no key, and plain files.
#include "codec/codec_testing.h"
#include "codec/page_codec.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const std::string kKey = "correct horse";
const std::string kOtherKey = "battery staple";

bool contains(const Bytes& haystack, const std::string& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

std::uint32_t bigEndian32(const unsigned char* b) {
  return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

class CodecFormatTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir.file("mydb.dat");
  std::vector<Record> records = sampleRecords(40);
};

TEST_F(CodecFormatTest, EveryPageOfAKeyedFileIsEncrypted) {
  createVault(path, kKey, records);
  const Bytes file = readFileBytes(path);
  ASSERT_EQ(0u, file.size() % kCodecPageSize);
  EXPECT_FALSE(startsAsDatabase(file, ""));
  EXPECT_TRUE(startsAsDatabase(file, kKey));
  EXPECT_FALSE(contains(file, "site 1"));
  EXPECT_FALSE(contains(file, "password"));  // the schema text
  // Page 1 declares 1024-byte pages and no reserved bytes once decrypted.
  const Bytes page1 = plainPage(file, 1, kKey);
  EXPECT_EQ(1024, page1[16] << 8 | page1[17]);
  EXPECT_EQ(0, page1[20]);
  EXPECT_TRUE(holdsRecords(path, kKey, records));
}

TEST_F(CodecFormatTest, JournalKeepsItsFramingInTheClearAndEncryptsEachImage) {
  createVault(path, kKey, records);
  sqlite3* db = openWithKey(path, kKey);
  // A cache too small for the change makes the engine sync the journal
  // (which completes its header) and write pages before the commit.
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "PRAGMA cache_size=1; BEGIN; UPDATE password SET username='changed'", nullptr,
                                    nullptr, nullptr));
  const Bytes journal = readFileBytes(path + "-journal");
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);

  ASSERT_GT(journal.size(), 512u + 1032u);
  static const unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  EXPECT_EQ(0, std::memcmp(journal.data(), kMagic, 8));
  const std::uint32_t records = bigEndian32(&journal[8]);  // in the first segment
  const std::uint32_t nonce = bigEndian32(&journal[12]);
  EXPECT_EQ(512u, bigEndian32(&journal[20]));   // sector size
  EXPECT_EQ(1024u, bigEndian32(&journal[24]));  // page size
  EXPECT_FALSE(contains(journal, "site 1"));

  const Bytes original = readFileBytes(path);
  ASSERT_GE(journal.size(), 512 + records * 1032u);
  std::uint32_t images = 0;
  for (std::size_t at = 512; images < records; at += 1032, ++images) {
    const std::uint32_t pageNumber = bigEndian32(&journal[at]);
    ASSERT_GE(pageNumber, 1u);
    const Bytes stored(journal.begin() + static_cast<std::ptrdiff_t>(at + 4),
                       journal.begin() + static_cast<std::ptrdiff_t>(at + 4 + 1024));
    // The image is the page as the file stored it before the change.
    const std::size_t pageStart = (pageNumber - 1) * 1024u;
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), original.begin() + static_cast<std::ptrdiff_t>(pageStart)))
        << "page " << pageNumber;
    // The checksum is the engine's, taken over the encrypted image.
    std::uint32_t checksum = nonce;
    for (int i = 1024 - 200; i > 0; i -= 200) checksum += stored[static_cast<std::size_t>(i)];
    EXPECT_EQ(checksum, bigEndian32(&journal[at + 4 + 1024])) << "page " << pageNumber;
    if (pageNumber == 1) {
      EXPECT_TRUE(startsAsDatabase(stored, kKey));
    }
  }
  EXPECT_GT(images, 0u);
}

TEST_F(CodecFormatTest, SamePlainPageEncryptsAlikeAtAnyPageNumber) {
  createVault(path, kKey, records);
  sqlite3* db = openWithKey(path, kKey);
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db,
                                    "UPDATE sqlite_dbpage SET data=(SELECT data FROM sqlite_dbpage WHERE pgno=3) "
                                    "WHERE pgno=5",
                                    nullptr, nullptr, nullptr));
  sqlite3_close(db);
  const Bytes file = readFileBytes(path);
  const Bytes page3(file.begin() + 2 * 1024, file.begin() + 3 * 1024);
  const Bytes page5(file.begin() + 4 * 1024, file.begin() + 5 * 1024);
  EXPECT_EQ(page3, page5);
  EXPECT_EQ(plainPage(file, 3, kKey), plainPage(file, 5, kKey));
}

TEST_F(CodecFormatTest, RekeyToTheSamePasswordChangesOnlyThePageOneCounters) {
  createVault(path, kKey, records);
  const Bytes before = readFileBytes(path);
  sqlite3* db = openWithKey(path, kKey);
  ASSERT_EQ(SQLITE_OK, sqlite3_rekey(db, kKey.data(), static_cast<int>(kKey.size())));
  sqlite3_close(db);
  const Bytes after = readFileBytes(path);
  ASSERT_EQ(before.size(), after.size());
  EXPECT_TRUE(std::equal(before.begin() + 1024, before.end(), after.begin() + 1024));
  const Bytes plainBefore = plainPage(before, 1, kKey), plainAfter = plainPage(after, 1, kKey);
  for (int i = 0; i < 1024; ++i) {
    const bool counter = (i >= 24 && i < 28) || (i >= 92 && i < 96);
    if (!counter) {
      EXPECT_EQ(plainBefore[i], plainAfter[i]) << "byte " << i;
    }
  }
  EXPECT_NE(plainBefore, plainAfter);
}

TEST_F(CodecFormatTest, RawHeaderBytesThatReadAsAnotherPageSizeDoNotMatter) {
  createVault(path, kKey, records);
  Bytes file = readFileBytes(path);
  Bytes page1 = plainPage(file, 1, kKey);
  // Search the change counter (and its copy, so the header stays valid)
  // for a value whose encrypted page shows one of the largest valid page
  // sizes in the raw bytes 16-17.
  int found = -1;
  for (std::uint32_t counter = 1; counter < 2000000 && found < 0; ++counter) {
    for (int at : {24, 92}) {
      page1[at] = static_cast<unsigned char>(counter >> 24);
      page1[at + 1] = static_cast<unsigned char>(counter >> 16);
      page1[at + 2] = static_cast<unsigned char>(counter >> 8);
      page1[at + 3] = static_cast<unsigned char>(counter);
    }
    const Bytes raw = encryptedPage(page1, kKey);
    const int size = raw[16] << 8 | raw[17] << 16;
    if (size == 32768 || size == 65536) {
      found = size;
      std::copy(raw.begin(), raw.end(), file.begin());
    }
  }
  ASSERT_GT(found, 0);
  writeFileBytes(path, file);
  EXPECT_TRUE(holdsRecords(path, kKey, records)) << "raw page size " << found;
  // Until page 1 is first read, only its raw bytes have been seen; once it
  // has been read the engine works with 1024-byte pages.
  sqlite3* db = openWithKey(path, kKey);
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "select count(*) from password", nullptr, nullptr, nullptr));
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &stmt, nullptr));
  ASSERT_EQ(SQLITE_ROW, sqlite3_step(stmt));
  EXPECT_EQ(1024, sqlite3_column_int(stmt, 0));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

struct UnreadableCase {
  const char* name;
  std::string createKey;  // key the file is made with (empty: plain)
  std::string openKey;    // key it is opened with (empty: none)
};

// Names the case in test output (and reads no padding bytes doing so).
void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

class UnreadableFileTest : public CodecFormatTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableFileTest, FirstStatementFailsAndTheFileIsUntouched) {
  createVault(path, GetParam().createKey, records);
  const Bytes before = readFileBytes(path);
  sqlite3* db = openWithKey(path, GetParam().openKey);
  EXPECT_EQ(SQLITE_NOTADB, sqlite3_exec(db, "select key from key", nullptr, nullptr, nullptr));
  EXPECT_EQ(SQLITE_NOTADB, sqlite3_exec(db, "create table key(key TEXT)", nullptr, nullptr, nullptr));
  sqlite3_close(db);
  EXPECT_EQ(before, readFileBytes(path));
  EXPECT_FALSE(fileExists(path + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(Keys, UnreadableFileTest,
                         ::testing::Values(UnreadableCase{"WrongKey", kKey, kOtherKey},
                                           UnreadableCase{"NoKey", kKey, ""},
                                           UnreadableCase{"PlainFileWithKey", "", kKey}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CodecFormatTest, NoKeyBytesLeaveAPlainFile) {
  createVault(path, "", records);
  EXPECT_TRUE(startsAsDatabase(readFileBytes(path), ""));
  EXPECT_TRUE(holdsRecords(path, "", records));
  sqlite3* db = openWithKey(path, "");
  EXPECT_EQ(SQLITE_OK, sqlite3_key(db, "", 0));
  EXPECT_EQ(SQLITE_OK, sqlite3_key(db, nullptr, 5));
  EXPECT_NE(SQLITE_OK, sqlite3_key(db, "abc", -3));  // a negative count attaches nothing
  const void* readKey = nullptr;
  const void* writeKey = nullptr;
  codecInspectKeys(db, &readKey, &writeKey);
  EXPECT_EQ(nullptr, readKey);
  EXPECT_EQ(nullptr, writeKey);
  sqlite3_close(db);
#ifndef _WIN32
  // Debian's own sqlite3 reads it.
  const std::string command = "sqlite3 '" + path + "' 'select count(*) from password' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(nullptr, pipe);
  char line[64] = {};
  const bool gotLine = fgets(line, sizeof line, pipe) != nullptr;
  const int status = pclose(pipe);
  if (status != 0 && !gotLine) GTEST_SKIP() << "no sqlite3 command";
  EXPECT_EQ(std::to_string(records.size()) + "\n", line);
#endif
}

}  // namespace

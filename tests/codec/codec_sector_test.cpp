// The journal follows the device beneath: 512-byte sectors over powersafe
// overwrite, the device's own sectors where it may tear more than it was
// given. Either way every image is encrypted and the journal rolls back.
#include "codec/codec.h"
#include "support/fault_vfs.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::string kKey = "sector key";

struct SectorCase {
  const char* name;
  int sectorSize;  // what the device reports; 0: the platform's own
  int characteristics;
  std::uint32_t journalSector;  // what the journal's header must record
};

void PrintTo(const SectorCase& c, std::ostream* out) { *out << c.name; }

std::uint32_t bigEndian32(const Bytes& b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

bool contains(const Bytes& haystack, const std::string& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

class SectorTest : public ::testing::TestWithParam<SectorCase> {
 protected:
  void SetUp() override {
    installFaultVfs();
    setFaultDevice(GetParam().sectorSize, GetParam().characteristics);
  }
  void TearDown() override { setFaultDevice(0, 0); }

  TempDir dir;
  std::string path = dir.file("mydb.dat");
  std::vector<Record> records = sampleRecords(40);
};

TEST_P(SectorTest, JournalTakesTheDevicesSectorsKeepsImagesEncryptedAndRollsBack) {
  sqlite3* db = openWithKey(path, kKey, kFaultyCodecVfs);
  fillVault(db, records);
  sqlite3_close(db);
  const Bytes original = readFileBytes(path);

  db = openWithKey(path, kKey, kFaultyCodecVfs);
  // Too large for the cache: the journal is synced and pages are written
  // before the commit, as at a crash in the middle of it.
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "PRAGMA cache_size=1; BEGIN; UPDATE password SET password = password || 'x'",
                                    nullptr, nullptr, nullptr));
  const Bytes crashedDb = readFileBytes(path);
  const Bytes journal = readFileBytes(path + "-journal");
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr));
  sqlite3_close(db);
  EXPECT_EQ(original, readFileBytes(path));

  ASSERT_GT(journal.size(), 28u);
  EXPECT_EQ(GetParam().journalSector, bigEndian32(journal, 20));
  EXPECT_EQ(1024u, bigEndian32(journal, 24));
  EXPECT_GT(journal.size(), GetParam().journalSector + 1032u);
  EXPECT_FALSE(contains(journal, "site 1"));
  EXPECT_FALSE(contains(journal, "pw-"));

  // Left behind by a crash, the same journal rolls back on the next open.
  EXPECT_NE(original, crashedDb);
  writeFileBytes(path, crashedDb);
  writeFileBytes(path + "-journal", journal);
  EXPECT_TRUE(holdsRecords(path, kKey, records));
  EXPECT_EQ(original, readFileBytes(path));
}

INSTANTIATE_TEST_SUITE_P(Devices, SectorTest,
                         ::testing::Values(SectorCase{"Platform", 0, 0, 512},
                                           SectorCase{"LargeSectorsPowersafe", 4096, SQLITE_IOCAP_POWERSAFE_OVERWRITE,
                                                      512},
                                           SectorCase{"LargeSectorsThatTear", 4096, 0, 4096},
                                           SectorCase{"SmallSectorsThatTear", 256, 0, 512}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

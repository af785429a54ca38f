// The store's side of an import and an export: many records stored in one
// transaction, all or none whatever the disk does, and an export file that
// is there whole or not at all.
#include "store/csv_store.h"
#include "store/csv_export.h"
#include "store/csv_import.h"
#include "store/engine_access.h"
#include "support/fault_vfs.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>

#include <csignal>
#endif

namespace {

const std::string kKey = "竹影 import key";

std::vector<VaultRecord> VaultRecordsOf(const std::vector<Record>& records) {
  std::vector<VaultRecord> out;
  for (const Record& r : records) out.push_back(VaultRecord{0, r.name, r.user, r.password});
  return out;
}

// Records to import: enough of them, and long enough, to spread over many pages.
std::vector<Record> ImportedRecords() {
  std::vector<Record> records;
  for (int i = 0; i < 120; ++i) {
    records.push_back(Record{"导入 " + std::to_string(i), "user" + std::to_string(i) + "@example.com",
                             std::string(static_cast<std::size_t>(40 + i * 3), static_cast<char>('a' + i % 26))});
  }
  return records;
}

std::vector<Record> Joined(std::vector<Record> a, const std::vector<Record>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::map<std::string, Bytes> FolderContent(const std::string& folder) {
  std::map<std::string, Bytes> content;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    content[name] = entry.is_directory() ? Bytes{'/'} : readFileBytes(entry.path().string());
  }
  return content;
}

class CsvStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { createVault(path, kKey, stored); }
  void TearDown() override { CloseDatabase(); }
  TempDir dir;
  std::string path = dir.file("mydb.dat");
  std::vector<Record> stored = sampleRecords(30);
};

TEST_F(CsvStoreTest, StoresEveryRecordAndReadsThemBackInRowIdOrder) {
  ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));
  const std::vector<Record> imported = ImportedRecords();
  ASSERT_TRUE(StoreImportedRecords(VaultRecordsOf(imported)));
  SecretRecords read;
  ASSERT_TRUE(ReadStoreRecords(&read));
  const std::vector<Record> all = Joined(stored, imported);
  ASSERT_EQ(all.size(), read.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(static_cast<long long>(i + 1), read[i].rowId);
    EXPECT_EQ(all[i], (Record{read[i].name, read[i].userName, read[i].password})) << i;
  }
  EXPECT_TRUE(StoreImportedRecords({}));
  CloseDatabase();
  EXPECT_TRUE(holdsRecords(path, kKey, all));
}

class CsvStoreFaultTest : public CsvStoreTest, public ::testing::WithParamInterface<FaultMode> {};

// At every operation on the file in turn, the disk fails (once, from then
// on, or as full): the import then reports failure and, once the journal it
// left is played back, the file is byte for byte what it was; or the import
// reports success and every record is there.
TEST_P(CsvStoreFaultTest, AllOrNothingAtEveryFaultPoint) {
  installFaultVfs();
  sqlite3_vfs* usual = sqlite3_vfs_find(nullptr);
  const Bytes before = readFileBytes(path);
  const std::vector<Record> imported = ImportedRecords();
  int failed = 0;
  bool finished = false;
  for (int failAt = 1; failAt < 2000 && !finished; ++failAt) {
    SCOPED_TRACE("fault at operation " + std::to_string(failAt));
    writeFileBytes(path, before);
    removeFile(path + "-journal");
    sqlite3_vfs_register(sqlite3_vfs_find(kFaultyCodecVfs), 1);
    ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));
    armFault(GetParam(), failAt);
    testing::internal::CaptureStderr();
    const bool stored = StoreImportedRecords(VaultRecordsOf(imported));
    testing::internal::GetCapturedStderr();
    const bool fired = faultFired();
    disarmFault();
    CloseDatabase();
    sqlite3_vfs_register(usual, 1);
    if (stored) {
      EXPECT_TRUE(holdsRecords(path, kKey, Joined(this->stored, imported)));
      finished = !fired;
      continue;
    }
    ++failed;
    EXPECT_TRUE(fired);
    // (A journal that the engine could not delete may stay beside it; not
    // being hot, it changes nothing.)
    EXPECT_TRUE(holdsRecords(path, kKey, this->stored));
    EXPECT_EQ(before, readFileBytes(path));
  }
  EXPECT_TRUE(finished);
  EXPECT_GT(failed, 5);
}

INSTANTIATE_TEST_SUITE_P(Modes, CsvStoreFaultTest,
                         ::testing::Values(FaultMode::kTransient, FaultMode::kPersistent, FaultMode::kDiskFull),
                         [](const auto& info) {
                           switch (info.param) {
                             case FaultMode::kTransient: return "Once";
                             case FaultMode::kPersistent: return "FromThenOn";
                             default: return "DiskFull";
                           }
                         });

TEST_F(CsvStoreTest, AnExportHoldsEveryRecordAndReplacesTheFileChosen) {
  ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));
  // A UTF-8 path, as the window passes it (the tests' own file helpers take
  // the platform's narrow code page, so the file is made and read here too).
  const std::string out = dir.file("导出.csv");
  SecretBytes earlier;
  earlier.Append(std::string(5000, 'o').data(), 5000);
  ASSERT_TRUE(WriteFileInPlace(out, earlier));
  int count = 0;
  EXPECT_EQ(CsvExportOutcome::kWritten, ExportVaultCsv(out, &count));
  EXPECT_EQ(30, count);
  SecretBytes expected;
  BuildCsvExport(VaultRecordsOf(stored), &expected);
  SecretBytes bytes;
  ASSERT_TRUE(ReadCsvFile(out, &bytes).ok());
  EXPECT_EQ(expected.str(), bytes.str());
  EXPECT_EQ(2u, FolderContent(dir.path()).size());  // the vault and the export, nothing else

  // And it imports back into the same records, but for the passwords
  // longer than a cell takes (a sixth of the sample's).
  CsvImportPlan plan;
  ASSERT_TRUE(PlanCsvImport(bytes, {}, "fallback", &plan).ok());
  std::vector<Record> fitting;
  for (const Record& r : stored) {
    if (r.password.size() <= kMaxCsvCellUnits) fitting.push_back(r);
  }
  EXPECT_EQ(static_cast<int>(stored.size() - fitting.size()), plan.skippedTooLong);
  SecretRecords added;
  plan.add.CopyTo(&added);
  ASSERT_EQ(fitting.size(), added.size());
  for (std::size_t i = 0; i < fitting.size(); ++i) {
    EXPECT_EQ(fitting[i], (Record{added[i].name, added[i].userName, added[i].password}));
  }
}

TEST_F(CsvStoreTest, AnExportOfAVaultThatCannotBeReadWritesNothing) {
  int count = -1;
  EXPECT_EQ(CsvExportOutcome::kUnreadable, ExportVaultCsv(dir.file("out.csv"), &count));
  EXPECT_EQ(0, count);
  EXPECT_FALSE(fileExists(dir.file("out.csv")));
}

// A way for the export's file to fail; undo (if any) runs afterwards.
struct WriteFailure {
  const char* name;
  std::function<std::string(const TempDir& dir)> lay;  // returns the path to write
  std::function<void()> undo;
};

void PrintTo(const WriteFailure& c, std::ostream* out) { *out << c.name; }

class ExportWriteFailureTest : public ::testing::TestWithParam<WriteFailure> {};

TEST_P(ExportWriteFailureTest, LeavesTheFolderAsItWasAndSaysSo) {
  TempDir dir;
  writeFileBytes(dir.file("other.txt"), Bytes(10, 'x'));
  const std::string target = GetParam().lay(dir);
  const auto before = FolderContent(dir.path());
  SecretBytes bytes;
  const std::string line = "name,url,username,password,note\r\n";
  for (int i = 0; i < 4000; ++i) bytes.Append(line.data(), line.size());  // well over one write's chunk
  const bool written = WriteFileInPlace(target, bytes);
  if (GetParam().undo) GetParam().undo();
  EXPECT_FALSE(written);
  EXPECT_EQ(before, FolderContent(dir.path()));
}

#ifndef _WIN32
rlimit g_fileSizeLimit;
#else
HANDLE g_held = INVALID_HANDLE_VALUE;
#endif

INSTANTIATE_TEST_SUITE_P(Failures, ExportWriteFailureTest,
                         ::testing::Values(
                             WriteFailure{"FolderMissing",
                                          [](const TempDir& dir) { return dir.file("missing") + "/out.csv"; }, nullptr},
                             WriteFailure{"TargetIsAFolder",
                                          [](const TempDir& dir) {
                                            std::filesystem::create_directory(dir.file("out.csv"));
                                            writeFileBytes(dir.file("out.csv") + "/inside", Bytes(3, 'i'));
                                            return dir.file("out.csv");
                                          },
                                          nullptr},
#ifndef _WIN32
                             // The disk fills up in the middle of the file.
                             WriteFailure {
                               "DiskFull",
                                   [](const TempDir& dir) {
                                     std::signal(SIGXFSZ, SIG_IGN);
                                     getrlimit(RLIMIT_FSIZE, &g_fileSizeLimit);
                                     rlimit small = g_fileSizeLimit;
                                     small.rlim_cur = 70000;
                                     setrlimit(RLIMIT_FSIZE, &small);
                                     return dir.file("out.csv");
                                   },
                                   [] { setrlimit(RLIMIT_FSIZE, &g_fileSizeLimit); }
                             }
#else
        // Another program holds the chosen file open, letting no one replace it.
        WriteFailure{"TargetHeldOpen",
                     [](const TempDir& dir) {
                       writeFileBytes(dir.file("out.csv"), Bytes(20, 'o'));
                       g_held = ::CreateFileA(dir.file("out.csv").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                       EXPECT_NE(INVALID_HANDLE_VALUE, g_held);
                       return dir.file("out.csv");
                     },
                     [] { ::CloseHandle(g_held); }}
#endif
                             ),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadCsvFileTest, ReadsTheWholeFileOrSaysWhyNot) {
  TempDir dir;
  const Bytes content(200000, 'c');
  writeFileBytes(dir.file("a.csv"), content);
  SecretBytes bytes;
  ASSERT_TRUE(ReadCsvFile(dir.file("a.csv"), &bytes).ok());
  EXPECT_EQ(std::string(content.begin(), content.end()), bytes.str());
  EXPECT_EQ(CsvError::kUnreadable, ReadCsvFile(dir.file("missing.csv"), &bytes).error);
  EXPECT_TRUE(bytes.empty());
  std::filesystem::resize_file(dir.file("a.csv"), kMaxCsvFileBytes + 1);
  EXPECT_EQ(CsvError::kTooLarge, ReadCsvFile(dir.file("a.csv"), &bytes).error);
  EXPECT_TRUE(bytes.empty());
}

}  // namespace

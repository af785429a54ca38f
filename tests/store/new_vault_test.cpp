// A first start is all or nothing: a process that dies at any step of making
// a vault leaves either no vault (the next start is a first start again) or
// a whole one, and a vault that is there already is never touched.
#include "store/new_vault.h"

#include "support/temp_dir.h"
#include "support/vault_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "codec/codec_testing.h"
#endif

namespace {

const std::string kKey = "竹影 key";
const std::string kMarker = "test marker 15c";

// The marker as a login reads it: empty when the key is wrong or the file
// holds none.
std::string markerOf(const std::string& path, const std::string& key) {
  sqlite3* db = openWithKey(path, key, nullptr, SQLITE_OPEN_READWRITE);
  if (db == nullptr) return "";
  std::string marker;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "select key from key", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    marker = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return marker;
}

std::set<std::string> namesIn(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A vault in the middle of a change that has reached the disk, as a process
// that died there leaves it: the file and its hot journal.
struct CutOffChange {
  Bytes file, journal;
};

CutOffChange cutOffChange(const std::string& path, const std::string& key) {
  sqlite3* db = openWithKey(path, key);
  // A cache of one page makes the engine write pages before the commit.
  EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, "PRAGMA cache_size=1; BEGIN; UPDATE password SET username='changed'", nullptr,
                                    nullptr, nullptr));
  CutOffChange change{readFileBytes(path), readFileBytes(path + "-journal")};
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_FALSE(change.journal.empty());
  return change;
}

class NewVaultTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir.file("mydb.dat");
  std::string unfinished = UnfinishedVaultPath(path);
};

TEST_F(NewVaultTest, MakesAWholeVaultUnderItsNameAndNothingElse) {
  ASSERT_TRUE(CreateVaultFile(path, kKey, kMarker));
  EXPECT_EQ(std::set<std::string>{"mydb.dat"}, namesIn(dir));
  EXPECT_EQ(kMarker, markerOf(path, kKey));
  EXPECT_EQ("", markerOf(path, "another key"));
  EXPECT_FALSE(startsAsDatabase(readFileBytes(path), ""));
  EXPECT_TRUE(holdsRecords(path, kKey, {}));
}

// What lies in the folder before a vault is made there.
struct BeforeCase {
  const char* name;
  std::function<void(const std::string& path)> lay;
  bool created;
};

void PrintTo(const BeforeCase& c, std::ostream* out) { *out << c.name; }

class NewVaultBeforeTest : public NewVaultTest, public ::testing::WithParamInterface<BeforeCase> {};

TEST_P(NewVaultBeforeTest, ClearsWhatADeadCreationLeftButNeverTouchesAVault) {
  const BeforeCase& c = GetParam();
  c.lay(path);
  std::map<std::string, Bytes> before;
  for (const std::string& name : namesIn(dir)) {
    if (!std::filesystem::is_directory(dir.file(name))) before[name] = readFileBytes(dir.file(name));
  }
  EXPECT_EQ(c.created, CreateVaultFile(path, kKey, kMarker));
  if (c.created) {
    EXPECT_EQ(std::set<std::string>{"mydb.dat"}, namesIn(dir));
    EXPECT_EQ(kMarker, markerOf(path, kKey));
    EXPECT_TRUE(holdsRecords(path, kKey, {}));
    return;
  }
  // Everything there stays as it was, and nothing new is left.
  std::set<std::string> names;
  for (const auto& [name, bytes] : before) {
    names.insert(name);
    EXPECT_EQ(bytes, readFileBytes(dir.file(name))) << name;
  }
  for (const std::string& name : namesIn(dir)) {
    if (std::filesystem::is_directory(dir.file(name))) names.insert(name);
  }
  EXPECT_EQ(names, namesIn(dir));
}

const std::vector<Record> kRecords = sampleRecords(40);

INSTANTIATE_TEST_SUITE_P(
    Folder, NewVaultBeforeTest,
    ::testing::Values(BeforeCase{"LeftoversOfADeadCreation",
                                 [](const std::string& path) {
                                   writeFileBytes(UnfinishedVaultPath(path), Bytes(3000, 0x5a));
                                   writeFileBytes(UnfinishedVaultPath(path) + "-journal", Bytes(700, 0xa5));
                                 },
                                 true},
                      // A journal without its database, say of a vault that was deleted,
                      // would be played back into the new vault and spoil it.
                      BeforeCase{"HotJournalWithoutItsVault",
                                 [](const std::string& path) {
                                   createVault(path, "old key", kRecords);
                                   const CutOffChange change = cutOffChange(path, "old key");
                                   removeFile(path);
                                   writeFileBytes(path + "-journal", change.journal);
                                 },
                                 true},
                      BeforeCase{"Vault", [](const std::string& path) { createVault(path, kKey, kRecords); }, false},
                      BeforeCase{"VaultWithLeftovers",
                                 [](const std::string& path) {
                                   createVault(path, kKey, kRecords);
                                   writeFileBytes(UnfinishedVaultPath(path), Bytes(3000, 0x5a));
                                 },
                                 false},
                      BeforeCase{"VaultCutOffInAChange",
                                 [](const std::string& path) {
                                   createVault(path, kKey, kRecords);
                                   const CutOffChange change = cutOffChange(path, kKey);
                                   writeFileBytes(path, change.file);
                                   writeFileBytes(path + "-journal", change.journal);
                                 },
                                 false},
                      BeforeCase{"EmptyFile", [](const std::string& path) { writeFileBytes(path, Bytes()); }, false},
                      BeforeCase{"FolderUnderTheVaultsName",
                                 [](const std::string& path) { std::filesystem::create_directory(path); }, false},
                      BeforeCase{"FolderWhereTheJournalGoes",
                                 [](const std::string& path) { std::filesystem::create_directory(path + "-journal"); },
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NewVaultTest, AVaultCutOffInAChangeStillRollsBackAfterARefusedCreation) {
  createVault(path, kKey, kRecords);
  const CutOffChange change = cutOffChange(path, kKey);
  writeFileBytes(path, change.file);
  writeFileBytes(path + "-journal", change.journal);
  EXPECT_FALSE(CreateVaultFile(path, kKey, kMarker));
  EXPECT_TRUE(holdsRecords(path, kKey, kRecords));
}

#ifndef _WIN32

// A file layer over the platform's that kills the process, as a power cut
// or the task manager would, just before its n-th operation of any kind.
struct DyingFile {
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_vfs* g_platform = nullptr;
int g_dieAt = 0;
int g_operations = 0;

void step() {
  if (++g_operations == g_dieAt) ::raise(SIGKILL);
}

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<DyingFile*>(f)->real; }

// Each method counts a step, then does what the platform's does.
#define DYING_METHOD(name, params, args)      \
  int dying##name params {                    \
    step();                                   \
    return realOf(f)->pMethods->x##name args; \
  }
DYING_METHOD(Close, (sqlite3_file * f), (realOf(f)))
DYING_METHOD(Read, (sqlite3_file * f, void* buf, int n, sqlite3_int64 at), (realOf(f), buf, n, at))
DYING_METHOD(Write, (sqlite3_file * f, const void* buf, int n, sqlite3_int64 at), (realOf(f), buf, n, at))
DYING_METHOD(Truncate, (sqlite3_file * f, sqlite3_int64 size), (realOf(f), size))
DYING_METHOD(Sync, (sqlite3_file * f, int flags), (realOf(f), flags))
DYING_METHOD(FileSize, (sqlite3_file * f, sqlite3_int64* size), (realOf(f), size))
DYING_METHOD(Lock, (sqlite3_file * f, int level), (realOf(f), level))
DYING_METHOD(Unlock, (sqlite3_file * f, int level), (realOf(f), level))
DYING_METHOD(CheckReservedLock, (sqlite3_file * f, int* out), (realOf(f), out))
DYING_METHOD(FileControl, (sqlite3_file * f, int op, void* arg), (realOf(f), op, arg))
DYING_METHOD(SectorSize, (sqlite3_file * f), (realOf(f)))
DYING_METHOD(DeviceCharacteristics, (sqlite3_file * f), (realOf(f)))
#undef DYING_METHOD

const sqlite3_io_methods kDyingMethods = {1,
                                          dyingClose,
                                          dyingRead,
                                          dyingWrite,
                                          dyingTruncate,
                                          dyingSync,
                                          dyingFileSize,
                                          dyingLock,
                                          dyingUnlock,
                                          dyingCheckReservedLock,
                                          dyingFileControl,
                                          dyingSectorSize,
                                          dyingDeviceCharacteristics,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr};

int dyingOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  step();
  DyingFile* f = reinterpret_cast<DyingFile*>(file);
  f->real = reinterpret_cast<sqlite3_file*>(f + 1);
  const int rc = g_platform->xOpen(g_platform, name, f->real, flags, outFlags);
  f->base.pMethods = rc == SQLITE_OK ? &kDyingMethods : nullptr;
  return rc;
}
int dyingDelete(sqlite3_vfs*, const char* name, int syncDir) {
  step();
  return g_platform->xDelete(g_platform, name, syncDir);
}
int dyingAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  step();
  return g_platform->xAccess(g_platform, name, flags, out);
}
int dyingFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_platform->xFullPathname(g_platform, name, n, out);
}
int dyingRandomness(sqlite3_vfs*, int n, char* out) { return g_platform->xRandomness(g_platform, n, out); }
int dyingSleep(sqlite3_vfs*, int us) { return g_platform->xSleep(g_platform, us); }
int dyingCurrentTime(sqlite3_vfs*, double* now) { return g_platform->xCurrentTime(g_platform, now); }

sqlite3_vfs g_dyingVfs;

// Makes the codec layer over the dying layer the engine's default, in this
// process only.
void dieAtOperation(int n) {
  g_dieAt = n;
  g_operations = 0;
  sqlite3_initialize();
  g_platform = sqlite3_vfs_find("unix");
  g_dyingVfs.iVersion = 1;
  g_dyingVfs.szOsFile = static_cast<int>(sizeof(DyingFile)) + g_platform->szOsFile;
  g_dyingVfs.mxPathname = g_platform->mxPathname;
  g_dyingVfs.zName = "dying";
  g_dyingVfs.xOpen = dyingOpen;
  g_dyingVfs.xDelete = dyingDelete;
  g_dyingVfs.xAccess = dyingAccess;
  g_dyingVfs.xFullPathname = dyingFullPathname;
  g_dyingVfs.xRandomness = dyingRandomness;
  g_dyingVfs.xSleep = dyingSleep;
  g_dyingVfs.xCurrentTime = dyingCurrentTime;
  sqlite3_vfs_register(&g_dyingVfs, 0);
  codecRegisterVfs("zarvik-dying", "dying", true);
}

// Makes a vault in a child process that is killed just before its n-th file
// operation; true when the child was killed, false when it finished first.
bool createKilledAt(int n, const std::string& path, const std::string& key) {
  const pid_t child = ::fork();
  if (child == 0) {
    dieAtOperation(n);
    ::_exit(CreateVaultFile(path, key, kMarker) ? 0 : 1);
  }
  int status = 0;
  EXPECT_EQ(child, ::waitpid(child, &status, 0));
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(SIGKILL, WTERMSIG(status));
    return true;
  }
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status)) << "the creation failed without being killed";
  return false;
}

TEST(NewVaultKillTest, ADeathAtAnyStepLeavesAFirstStartOrAVaultThatOpens) {
  int killed = 0;
  bool leftoversSeen = false;
  for (int n = 1; n < 10000; ++n) {
    SCOPED_TRACE("killed before file operation " + std::to_string(n));
    TempDir dir;
    const std::string path = dir.file("mydb.dat");
    const bool died = createKilledAt(n, path, kKey);
    if (fileExists(path)) {
      // A vault under its name is whole: the next start logs in.
      EXPECT_EQ(kMarker, markerOf(path, kKey));
      EXPECT_FALSE(CreateVaultFile(path, kKey, kMarker));
    } else {
      // Otherwise the next start is a first start, and it succeeds.
      EXPECT_TRUE(died);
      leftoversSeen = leftoversSeen || namesIn(dir).size() > 0;
      EXPECT_TRUE(CreateVaultFile(path, "next key", kMarker));
      EXPECT_EQ(kMarker, markerOf(path, "next key"));
      EXPECT_TRUE(holdsRecords(path, "next key", {}));
    }
    EXPECT_EQ(std::set<std::string>{"mydb.dat"}, namesIn(dir));
    if (!died) break;
    ++killed;
  }
  // Every step of a creation was cut off once, the unfinished file among them.
  EXPECT_GT(killed, 20);
  EXPECT_TRUE(leftoversSeen);
}

#endif

}  // namespace

// Fuzzes what a login does with whatever vault file it finds: open it under
// the login's key (a fixed key here) or none, run the store's two
// create-table statements, read the marker, list the records, close. The
// file's bytes, and optionally a rollback journal left beside it (a hot
// journal, which the engine rolls back through the codec before reading),
// come from the input. Built by scripts/fuzz.sh with libFuzzer.
//
// Input layout:
//   byte 0      flags  bit 0  open with kFuzzKey (else with no key)
//                      bit 1  the database bytes are plain pages: with a key,
//                             every whole page is encrypted under it before
//                             the file is written, so that mutations reach
//                             the structures the engine sees through the codec
//                      bit 2  a rollback journal follows the database bytes
//   bytes 1..4  (bit 2 only) length of the database bytes, little-endian
//               (cut to what is there); the journal is the rest
//   the rest    the database file "mydb.dat"
//
// Seeds: run the fuzzer binary with ZARVIK_FUZZ_MAKE_SEEDS=<folder> and it
// writes real vaults (plain and encrypted, with records, with hot journals)
// there in this layout and exits.
#include "codec/codec.h"
#include "codec/page_codec.h"
#include "store/engine_access.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kFuzzKey = "fuzz key";

enum : std::uint8_t { kFlagKey = 1, kFlagPlainPages = 2, kFlagJournal = 4 };

std::string g_folder;       // private folder for the files of one input
std::string g_dbPath;       // g_folder + "/mydb.dat"
std::string g_journalPath;  // g_dbPath + "-journal"

using Bytes = std::vector<unsigned char>;

bool writeFile(const std::string& path, const unsigned char* data, std::size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  return done == size;
}

Bytes readFile(const std::string& path) {
  Bytes bytes;
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return bytes;
  unsigned char chunk[65536];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  close(fd);
  return bytes;
}

void removeFiles() {
  unlink(g_dbPath.c_str());
  unlink(g_journalPath.c_str());
}

void removeFolder() {
  removeFiles();
  rmdir(g_folder.c_str());
}

// Encrypts (op kCodecWritePage) or decrypts (kCodecReadPage) every whole page
// of bytes under kFuzzKey; a cut last page stays as it is.
void transformPages(Bytes& bytes, int op) {
  PageCodec* codec = codecCreate(codecDeriveKey(kFuzzKey.data(), static_cast<int>(kFuzzKey.size())), kCodecPageSize);
  if (codec == nullptr) abort();
  for (std::size_t at = 0; at + kCodecPageSize <= bytes.size(); at += kCodecPageSize) {
    void* out = codecTransform(codec, bytes.data() + at, 0, op);
    if (out != bytes.data() + at) std::memcpy(bytes.data() + at, out, kCodecPageSize);
  }
  codecFree(codec);
}

// Touches every byte of every cell, so that a length beyond its text shows.
void touchRow(void* context, int count, const char* const* values, const int* lengths) {
  unsigned* sum = static_cast<unsigned*>(context);
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < lengths[i]; ++j) *sum += static_cast<unsigned char>(values[i][j]);
  }
}

// ---- seeds ---------------------------------------------------------------

void mustExec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "seed statement failed: %s: %s\n", sql, err != nullptr ? err : "?");
    abort();
  }
}

sqlite3* openVault(const std::string& key) {
  sqlite3* db = nullptr;
  if (sqlite3_open(g_dbPath.c_str(), &db) != SQLITE_OK) abort();
  if (!key.empty() && sqlite3_key(db, key.data(), static_cast<int>(key.size())) != SQLITE_OK) abort();
  return db;
}

void insertRecords(sqlite3* db, int first, int count, int passwordLength) {
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(db, "insert into password values(?1,?2,?3)", -1, &insert, nullptr) != SQLITE_OK) abort();
  for (int i = first; i < first + count; ++i) {
    const std::string name = "site " + std::to_string(i) + (i % 3 == 0 ? " 银行" : "");
    const std::string user = "user" + std::to_string(i * 7) + "@example.com";
    const std::string password =
        "pw-" + std::to_string(i * 7919) + std::string(static_cast<std::size_t>(passwordLength), 'x');
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, user.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, password.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) abort();
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
}

// The store's two tables and a marker row.
void createSchema(sqlite3* db) {
  mustExec(db, "create table key(key TEXT)");
  mustExec(db, "create table password(passwordname TEXT,username TEXT,password TEXT)");
  mustExec(db, "insert into key values('zarvik fuzz marker')");
}

// A vault as the program leaves it: both tables, the marker, records (one
// with a password long enough for overflow pages), some deleted (free pages).
Bytes makeVault(const std::string& key, int records) {
  removeFiles();
  sqlite3* db = openVault(key);
  createSchema(db);
  mustExec(db, "BEGIN");
  insertRecords(db, 0, records, 12);
  insertRecords(db, records, 1, 2500);
  mustExec(db, "COMMIT");
  if (records > 4) mustExec(db, "delete from password where ROWID % 4 = 0");
  sqlite3_close(db);
  Bytes file = readFile(g_dbPath);
  removeFiles();
  return file;
}

// A vault caught in the middle of a transaction whose changed pages have
// spilled into the file: the file and its hot journal, as a crash leaves them.
void makeHotJournal(const std::string& key, Bytes* dbFile, Bytes* journal) {
  removeFiles();
  sqlite3* db = openVault(key);
  createSchema(db);
  mustExec(db, "BEGIN");
  insertRecords(db, 0, 12, 40);
  mustExec(db, "COMMIT");
  mustExec(db, "PRAGMA cache_size=2");
  mustExec(db, "BEGIN");
  mustExec(db, "update password set password = password || 'changed'");
  insertRecords(db, 100, 60, 200);
  *dbFile = readFile(g_dbPath);
  *journal = readFile(g_journalPath);
  mustExec(db, "ROLLBACK");
  sqlite3_close(db);
  removeFiles();
  if (journal->empty()) {
    std::fprintf(stderr, "seed: the transaction left no journal\n");
    abort();
  }
}

void saveSeed(const std::string& folder, const std::string& name, std::uint8_t flags, const Bytes& dbFile,
              const Bytes* journal = nullptr) {
  Bytes input{flags};
  if (journal != nullptr) {
    const std::uint32_t n = static_cast<std::uint32_t>(dbFile.size());
    for (int i = 0; i < 4; ++i) input.push_back(static_cast<unsigned char>(n >> (8 * i)));
  }
  input.insert(input.end(), dbFile.begin(), dbFile.end());
  if (journal != nullptr) input.insert(input.end(), journal->begin(), journal->end());
  const std::string path = folder + "/" + name;
  if (!writeFile(path, input.data(), input.size())) {
    std::fprintf(stderr, "cannot write seed %s\n", path.c_str());
    abort();
  }
  std::printf("seed %-28s %6zu bytes\n", name.c_str(), input.size());
}

void makeSeeds(const std::string& folder) {
  const Bytes plain = makeVault("", 8);
  const Bytes encrypted = makeVault(kFuzzKey, 8);
  const Bytes encryptedBig = makeVault(kFuzzKey, 120);
  Bytes decrypted = encrypted;
  transformPages(decrypted, kCodecReadPage);
  Bytes decryptedBig = encryptedBig;
  transformPages(decryptedBig, kCodecReadPage);

  saveSeed(folder, "plain", 0, plain);
  saveSeed(folder, "plain-opened-with-key", kFlagKey, plain);
  saveSeed(folder, "encrypted", kFlagKey, encrypted);
  saveSeed(folder, "encrypted-opened-plain", 0, encrypted);
  saveSeed(folder, "encrypted-as-plain-pages", kFlagKey | kFlagPlainPages, decrypted);
  saveSeed(folder, "encrypted-big-as-plain-pages", kFlagKey | kFlagPlainPages, decryptedBig);
  saveSeed(folder, "empty", 0, Bytes());
  saveSeed(folder, "empty-with-key", kFlagKey, Bytes());

  Bytes dbFile, journal;
  makeHotJournal("", &dbFile, &journal);
  saveSeed(folder, "plain-hot-journal", kFlagJournal, dbFile, &journal);
  makeHotJournal(kFuzzKey, &dbFile, &journal);
  saveSeed(folder, "encrypted-hot-journal", kFlagKey | kFlagJournal, dbFile, &journal);
  saveSeed(folder, "encrypted-hot-journal-no-key", kFlagJournal, dbFile, &journal);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  char folder[] = "/tmp/zarvik-fuzz-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::perror("mkdtemp");
    abort();
  }
  g_folder = folder;
  g_dbPath = g_folder + "/mydb.dat";
  g_journalPath = g_dbPath + "-journal";
  std::atexit(removeFolder);

  if (const char* seeds = getenv("ZARVIK_FUZZ_MAKE_SEEDS")) {
    makeSeeds(seeds);
    std::exit(0);
  }

  // Engine access reports every failing statement on the C stream stderr.
  // Point that stream at /dev/null; the fuzzer's own output keeps the stream
  // it took at start-up, and sanitizer reports are written to descriptor 2
  // directly, so both still show.
  if (FILE* quiet = std::fopen("/dev/null", "w")) stderr = quiet;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const bool withKey = (flags & kFlagKey) != 0;
  const unsigned char* rest = data + 1;
  std::size_t restSize = size - 1;

  const unsigned char* journal = nullptr;
  std::size_t journalSize = 0;
  if ((flags & kFlagJournal) != 0) {
    if (restSize < 4) return 0;
    std::uint32_t dbSize = 0;
    for (int i = 0; i < 4; ++i) dbSize |= std::uint32_t(rest[i]) << (8 * i);
    rest += 4;
    restSize -= 4;
    if (dbSize > restSize) dbSize = static_cast<std::uint32_t>(restSize);
    journal = rest + dbSize;
    journalSize = restSize - dbSize;
    restSize = dbSize;
  }

  removeFiles();
  if (withKey && (flags & kFlagPlainPages) != 0) {
    Bytes pages(rest, rest + restSize);
    transformPages(pages, kCodecWritePage);
    if (!writeFile(g_dbPath, pages.data(), pages.size())) abort();
  } else if (!writeFile(g_dbPath, rest, restSize)) {
    abort();
  }
  if (journal != nullptr && !writeFile(g_journalPath, journal, journalSize)) abort();

  // What a login does.
  if (OpenDatabase(g_dbPath.c_str(), withKey ? kFuzzKey : std::string())) {
    ExecStatement("create table key(key TEXT)");
    ExecStatement("create table password(passwordname TEXT,username TEXT,password TEXT)");
    unsigned sum = 0;
    QueryStatement("select key from key", {}, touchRow, &sum);
    QueryStatement("select ROWID,passwordname,username,password from password", {}, touchRow, &sum);
    CloseDatabase();
  }
  removeFiles();
  return 0;
}

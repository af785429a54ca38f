#include "support/vault_files.h"

#include "codec/codec.h"
#include "codec/page_codec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

Bytes readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

void removeFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

void copyFile(const std::string& from, const std::string& to) { writeFileBytes(to, readFileBytes(from)); }

std::vector<Record> sampleRecords(int n) {
  std::vector<Record> records;
  for (int i = 0; i < n; ++i) {
    Record r;
    r.name = "site " + std::to_string(i) + (i % 3 == 0 ? " 银行" : "");
    r.user = "user'" + std::to_string(i * 7) + "%";
    r.password = "pw-" + std::to_string(i * 7919) + std::string(static_cast<std::size_t>(i % 5 == 0 ? 1500 : 10), 'x');
    records.push_back(r);
  }
  return records;
}

sqlite3* openWithKey(const std::string& path, const std::string& key, const char* vfs, int flags) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, vfs);
  if (rc != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db);
    sqlite3_close(db);
    return nullptr;
  }
  if (!key.empty()) EXPECT_EQ(SQLITE_OK, sqlite3_key(db, key.data(), static_cast<int>(key.size())));
  return db;
}

namespace {

void execOrFail(sqlite3* db, const char* sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
  EXPECT_EQ(SQLITE_OK, rc) << sql << ": " << (err ? err : "");
  sqlite3_free(err);
}

}  // namespace

void createVault(const std::string& path, const std::string& key, const std::vector<Record>& records) {
  sqlite3* db = openWithKey(path, key);
  ASSERT_NE(nullptr, db);
  fillVault(db, records);
  sqlite3_close(db);
}

void fillVault(sqlite3* db, const std::vector<Record>& records) {
  execOrFail(db, "create table key(key TEXT)");
  execOrFail(db, "create table password(passwordname TEXT,username TEXT,password TEXT)");
  execOrFail(db, "insert into key values('test marker 15c')");
  execOrFail(db, "BEGIN");
  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "insert into password values(?1,?2,?3)", -1, &insert, nullptr));
  for (const Record& r : records) {
    sqlite3_bind_text(insert, 1, r.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, r.user.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, r.password.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(SQLITE_DONE, sqlite3_step(insert));
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  execOrFail(db, "COMMIT");
}

std::vector<std::string> filesContaining(const std::string& dir, const std::string& text) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const Bytes bytes = readFileBytes(entry.path().string());
    if (std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end()) {
      found.push_back(entry.path().filename().string());
    }
  }
  return found;
}

bool readRecords(sqlite3* db, std::vector<Record>* out) {
  out->clear();
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "select passwordname,username,password from password order by ROWID", -1, &stmt,
                         nullptr) != SQLITE_OK) {
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    auto text = [&](int i) {
      const unsigned char* t = sqlite3_column_text(stmt, i);
      return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)))
               : std::string("NULL");
    };
    out->push_back(Record{text(0), text(1), text(2)});
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE;
}

std::string integrityCheck(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK) {
    return std::string("error: ") + sqlite3_errmsg(db);
  }
  std::string report;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (!report.empty()) report += "\n";
    report += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  }
  if (rc != SQLITE_DONE) report = std::string("error: ") + sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  return report;
}

::testing::AssertionResult holdsRecords(const std::string& path, const std::string& key,
                                        const std::vector<Record>& expected) {
  sqlite3* db = openWithKey(path, key);
  if (db == nullptr) return ::testing::AssertionFailure() << "cannot open";
  std::vector<Record> actual;
  const bool read = readRecords(db, &actual);
  const std::string integrity = integrityCheck(db);
  const std::string error = sqlite3_errmsg(db);
  sqlite3_close(db);
  if (!read) return ::testing::AssertionFailure() << "records unreadable: " << error;
  if (integrity != "ok") return ::testing::AssertionFailure() << "integrity check: " << integrity;
  if (actual != expected) {
    return ::testing::AssertionFailure() << "records differ: " << actual.size() << " read, " << expected.size()
                                         << " expected";
  }
  return ::testing::AssertionSuccess();
}

Bytes plainPage(const Bytes& file, int pageNumber, const std::string& key) {
  const std::size_t start = static_cast<std::size_t>(pageNumber - 1) * kCodecPageSize;
  if (file.size() < start + kCodecPageSize) return Bytes();
  Bytes page(file.begin() + static_cast<std::ptrdiff_t>(start),
             file.begin() + static_cast<std::ptrdiff_t>(start + kCodecPageSize));
  if (!key.empty()) {
    PageCodec* codec = codecCreate(codecDeriveKey(key.data(), static_cast<int>(key.size())), kCodecPageSize);
    codecTransform(codec, page.data(), static_cast<unsigned>(pageNumber), kCodecReadPage);
    codecFree(codec);
  }
  return page;
}

Bytes encryptedPage(const Bytes& plain, const std::string& key) {
  PageCodec* codec = codecCreate(codecDeriveKey(key.data(), static_cast<int>(key.size())), kCodecPageSize);
  Bytes page = plain;
  const void* encrypted = codecTransform(codec, page.data(), 1, kCodecWritePage);
  std::memcpy(page.data(), encrypted, page.size());
  codecFree(codec);
  return page;
}

bool startsAsDatabase(const Bytes& file, const std::string& key) {
  Bytes page = plainPage(file, 1, key);
  return page.size() >= 16 && std::memcmp(page.data(), "SQLite format 3", 16) == 0;
}

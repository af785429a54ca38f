// Helpers for tests of encrypted database files: raw bytes, a small vault
// of records, and the checks that a file stands wholly under one key.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

Bytes readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const Bytes& bytes);
bool fileExists(const std::string& path);
void removeFile(const std::string& path);
void copyFile(const std::string& from, const std::string& to);

struct Record {
  std::string name, user, password;
  bool operator==(const Record& o) const { return name == o.name && user == o.user && password == o.password; }
};

// n records with varied texts, some long enough to need overflow pages.
std::vector<Record> sampleRecords(int n);

// Opens path through the given file layer (null: the default) and attaches
// key (empty: none). Fails the test and returns null when it cannot open.
sqlite3* openWithKey(const std::string& path, const std::string& key, const char* vfs = nullptr,
                     int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);

// Creates the store's two tables, the marker row and the records.
void createVault(const std::string& path, const std::string& key, const std::vector<Record>& records);

// The same on a connection that is already open (and keyed, if at all).
void fillVault(sqlite3* db, const std::vector<Record>& records);

// The names of the files in folder dir whose bytes contain text.
std::vector<std::string> filesContaining(const std::string& dir, const std::string& text);

// Every record in row-id order; false when the statement fails.
bool readRecords(sqlite3* db, std::vector<Record>* out);

// The engine's integrity check: "ok" when sound, else its report or error.
std::string integrityCheck(sqlite3* db);

// Opens with key and checks that the file reads as sound and holds exactly
// the records given. For EXPECT_TRUE with a message.
::testing::AssertionResult holdsRecords(const std::string& path, const std::string& key,
                                        const std::vector<Record>& expected);

// Page pageNumber (1-based) of raw file bytes, decrypted with key (empty:
// as it stands).
Bytes plainPage(const Bytes& file, int pageNumber, const std::string& key);

// A page of bytes encrypted with key, as it would stand in the file.
Bytes encryptedPage(const Bytes& plain, const std::string& key);

// Whether page 1 (decrypted with key, if any) begins like an SQLite file.
bool startsAsDatabase(const Bytes& file, const std::string& key);

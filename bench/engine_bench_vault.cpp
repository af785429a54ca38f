#include "engine_bench_vault.h"

#include "bench_clock.h"
#include "codec/codec.h"
#include "store/new_vault.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

void fillBenchVault(const char* bench, const std::string& path, const std::string& key, const std::string& marker,
                    int n) {
  if (!CreateVaultFile(path, key, marker)) failBench(bench, "creating the vault");
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_key(db, key.data(), static_cast<int>(key.size()));
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "insert into password values(?1,?2,?3)", -1, &insert, nullptr);
  for (int i = 0; i < n; ++i) {
    const std::string name = "site " + std::to_string(i);
    const std::string user = "user" + std::to_string(i) + "@example.com";
    const std::string password = "p@ss-" + std::to_string(i) + "-word-九月";
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, user.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, password.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) failBench(bench, "inserting");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) failBench(bench, "committing");
  sqlite3_close(db);
}

void Figures::print(const char* step) const {
  double sum = 0;
  for (double m : ms) sum += m;
  std::printf("  %-48s %8.1f %8.1f %8.1f\n", step, sum / static_cast<double>(ms.size()),
              *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()));
}

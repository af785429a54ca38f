// The password report's work on N stored records (10,000 by default): every
// record read from the vault, then every password judged (the strength
// estimate with the record's own texts, reuse, own texts inside). Prints the
// time of each step over three rounds, then the judging of a few records
// with the longest passwords a cell takes (1,000 characters), where the
// estimate costs the most.
//
// Usage: report_bench [N]
#include "bench_clock.h"
#include "store/csv_store.h"
#include "store/engine_access.h"
#include "store/new_vault.h"
#include "store/password_report.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kKey = "bench password 竹影";
const std::string kMarker = "bench marker 15";

[[noreturn]] void fail(const char* what) { failBench("report_bench", what); }

// A vault's worth of records with a spread of passwords: strong ones made
// up, common ones, words with digits, a user name with more, some reused,
// some empty, some Chinese.
std::vector<VaultRecord> MakeRecords(int n) {
  static const char* const common[] = {"123456", "password", "woaini1314", "qwerty", "iloveyou", "5201314", "abc123"};
  std::vector<VaultRecord> records;
  records.reserve(static_cast<std::size_t>(n));
  std::srand(15);
  for (int i = 0; i < n; ++i) {
    const std::string id = std::to_string(i);
    VaultRecord r{0, "网站 " + id, "user" + id + "@example.com", ""};
    switch (i % 10) {
      case 0: r.password = common[(i / 10) % 7]; break;
      case 1: r.password = "summer" + std::to_string(1990 + i % 30); break;
      case 2: r.password = "user" + id + "!"; break;
      case 3: r.password = "shared-Kq2!xLm7-" + std::to_string(i % 50); break;
      case 4: break;  // empty
      case 5: r.password = "竹影" + id + "保险箱"; break;
      default:
        for (int k = 0; k < 16; ++k) r.password += static_cast<char>('!' + std::rand() % 94);
        break;
    }
    records.push_back(std::move(r));
  }
  return records;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
  const std::filesystem::path folder = makeBenchFolder("report-bench");
  const std::string vault = (folder / "mydb.dat").string();
  if (!CreateVaultFile(vault, kKey, kMarker)) fail("creating the vault");
  if (!OpenDatabase(vault.c_str(), kKey)) fail("opening the vault");
  if (!StoreImportedRecords(MakeRecords(n))) fail("storing the records");

  for (int round = 1; round <= 3; ++round) {
    auto start = std::chrono::steady_clock::now();
    SecretRecords records;
    if (!ReadStoreRecords(&records)) fail("reading the records");
    const double readMs = msSince(start);
    start = std::chrono::steady_clock::now();
    const std::vector<PasswordFinding> findings = JudgePasswords(records.records());
    const double judgeMs = msSince(start);
    std::printf(
        "report_bench: round %d, %zu records: read %.1f ms, judged %.1f ms (%.1f us a record), %zu findings;"
        " in all %.1f ms\n",
        round, records.size(), readMs, judgeMs, judgeMs * 1000.0 / static_cast<double>(records.size()), findings.size(),
        readMs + judgeMs);
  }
  CloseDatabase();

  // The longest passwords: the estimate's worst case per record.
  std::vector<VaultRecord> longest;
  for (int i = 0; i < 10; ++i) {
    VaultRecord r{0, "长密码 " + std::to_string(i), "user", ""};
    for (int k = 0; k < 1000; ++k) r.password += static_cast<char>('!' + std::rand() % 94);
    longest.push_back(std::move(r));
  }
  const auto start = std::chrono::steady_clock::now();
  const std::size_t found = JudgePasswords(longest).size();
  const double longMs = msSince(start);
  std::printf(
      "report_bench: %zu records of 1,000-character passwords judged in %.1f ms (%.1f ms a record), %zu findings\n",
      longest.size(), longMs, longMs / static_cast<double>(longest.size()), found);

  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}

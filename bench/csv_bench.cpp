// Records in and out through CSV files: a browser's export of N rows
// (10,000 by default) read, decoded, parsed and planned against the vault,
// then stored in one transaction; the same file planned again against the
// filled vault (every row a duplicate); and the vault exported to a file.
// Prints one line per step with the time it took.
//
// Usage: csv_bench [N]
#include "bench_clock.h"
#include "store/csv_export.h"
#include "store/csv_import.h"
#include "store/csv_store.h"
#include "store/engine_access.h"
#include "store/new_vault.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string kKey = "bench password 竹影";
const std::string kMarker = "bench marker 15";

[[noreturn]] void fail(const char* what) { failBench("csv_bench", what); }

// A Chrome export of n rows, some quoted, some Chinese.
std::string browserExport(int n) {
  std::string text = "name,url,username,password,note\r\n";
  for (int i = 0; i < n; ++i) {
    const std::string id = std::to_string(i);
    text += (i % 4 == 0 ? "" : "site " + id + " 网站") + ",https://www" + id + ".example.com/login?x=1,user" + id +
            "@example.com," + (i % 3 == 0 ? "\"p,\"\"w\"\"-" + id + "\"" : "pass-" + id + "-word-九月") +
            (i % 5 == 0 ? ",\"a note\r\nof two lines\"\r\n" : ",\r\n");
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
  const std::filesystem::path folder = makeBenchFolder("csv-bench");
  const std::string vault = (folder / "mydb.dat").string();
  const std::string csv = (folder / "import.csv").string();
  const std::string out = (folder / "export.csv").string();
  {
    std::ofstream file(csv, std::ios::binary);
    file << browserExport(n);
  }
  if (!CreateVaultFile(vault, kKey, kMarker)) fail("creating the vault");
  if (!OpenDatabase(vault.c_str(), kKey)) fail("opening the vault");

  auto start = std::chrono::steady_clock::now();
  SecretBytes bytes;
  if (!ReadCsvFile(csv, &bytes).ok()) fail("reading the file");
  const double readMs = msSince(start);

  start = std::chrono::steady_clock::now();
  SecretRecords stored;
  if (!ReadStoreRecords(&stored)) fail("reading the empty vault");
  CsvImportPlan plan;
  if (!PlanCsvImport(bytes, stored.records(), "随机的密码名称1700000000", &plan).ok()) fail("planning");
  const double planMs = msSince(start);

  start = std::chrono::steady_clock::now();
  if (!StoreImportedRecords(plan.add.records())) fail("storing");
  const double storeMs = msSince(start);

  start = std::chrono::steady_clock::now();
  SecretRecords filled;
  if (!ReadStoreRecords(&filled)) fail("reading the filled vault");
  CsvImportPlan again;
  if (!PlanCsvImport(bytes, filled.records(), "随机的密码名称1700000000", &again).ok()) fail("planning again");
  const double againMs = msSince(start);
  if (!again.add.records().empty()) fail("the second plan (it adds records)");

  start = std::chrono::steady_clock::now();
  int exported = 0;
  if (ExportVaultCsv(out, &exported) != CsvExportOutcome::kWritten) fail("exporting");
  const double exportMs = msSince(start);
  CloseDatabase();

  std::printf("csv_bench: %d rows, %zu bytes, %zu records added, %d exported\n", n, bytes.size(), plan.add.size(),
              exported);
  std::printf("  %-44s %10.1f ms\n", "read the file", readMs);
  std::printf("  %-44s %10.1f ms\n", "read the vault, decode, parse, plan", planMs);
  std::printf("  %-44s %10.1f ms\n", "store in one transaction", storeMs);
  std::printf("  %-44s %10.1f ms\n", "import total (read + plan + store)", readMs + planMs + storeMs);
  std::printf("  %-44s %10.1f ms   %d duplicates\n", "the same file planned against the full vault", againMs,
              again.skippedDuplicate);
  std::printf("  %-44s %10.1f ms\n", "export (read the vault, build, write)", exportMs);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}

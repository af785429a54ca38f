// Records in and out through CSV files: a browser's export of N rows
// (10,000 by default) read, decoded, parsed and planned against the vault,
// then stored in one transaction; the same file planned again against the
// filled vault (every row a duplicate); and the vault exported to a file.
// Prints one line per step with the time it took. Then the import's peak
// memory (what its reading and planning hold at the most on the C++ heap,
// against an empty vault) beside the file's size, for that export and for
// the largest files the limits accept, and for files they refuse.
//
// Usage: csv_bench [N]
#include "bench_clock.h"
#include "heap_count.h"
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

// One record a line below a header, n lines, each made by line(i).
template <typename Line>
std::string fileOf(const std::string& header, std::size_t n, Line line) {
  std::string text = header;
  for (std::size_t i = 0; i < n; ++i) text += line(i);
  return text;
}

// Field i of width bytes: its number, then fill up to the width.
std::string padded(std::size_t i, std::size_t width, const std::string& fill) {
  std::string field = std::to_string(i) + "-";
  while (field.size() + fill.size() <= width) field += fill;
  return field;
}

// The largest file the limits accept: kMaxCsvRecords records, each of
// three texts as long as fits into kMaxCsvFileBytes, every one added.
std::string largestFile(const std::string& fill) {
  const std::string header = "name,username,password\n";
  const std::size_t width = ((kMaxCsvFileBytes - header.size()) / kMaxCsvRecords - 3) / 3;
  return fileOf(header, kMaxCsvRecords, [&](std::size_t i) {
    return padded(i, width, fill) + "," + padded(i, width, fill) + "," + padded(i, width, fill) + "\n";
  });
}

// The same text as UTF-16 (little endian, with its mark), ASCII only.
std::string utf16Of(const std::string& ascii, std::size_t most) {
  std::string bytes = "\xFF\xFE";
  for (char c : ascii) {
    if (bytes.size() + 2 > most) break;
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

void printPeak(const std::string& what, const std::string& csv, const std::string& contents) {
  {
    std::ofstream file(csv, std::ios::binary | std::ios::trunc);
    file << contents;
  }
  const std::size_t size = contents.size();
  resetHeapPeak();
  const std::size_t before = heapBytesNow();
  const auto start = std::chrono::steady_clock::now();
  std::size_t added = 0;
  CsvProblem problem;
  {
    SecretBytes bytes;
    problem = ReadCsvFile(csv, &bytes);
    CsvImportPlan plan;
    if (problem.ok()) problem = PlanCsvImport(bytes, {}, "随机的密码名称1700000000", &plan);
    added = plan.add.size();
  }
  const double ms = msSince(start);
  const double peak = static_cast<double>(heapBytesPeak() - before);
  std::printf("  %-40s %7.2f MB %8.2f MB %6.2f x %9.1f ms  %s\n", what.c_str(), size / 1048576.0, peak / 1048576.0,
              peak / static_cast<double>(size), ms,
              problem.ok() ? (std::to_string(added) + " records").c_str()
                           : ("refused (" + std::to_string(static_cast<int>(problem.error)) + ", line " +
                              std::to_string(problem.line) + ")")
                                 .c_str());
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
  if (!StorePlannedRecords(plan.add)) fail("storing");
  const double storeMs = msSince(start);

  start = std::chrono::steady_clock::now();
  SecretRecords filled;
  if (!ReadStoreRecords(&filled)) fail("reading the filled vault");
  CsvImportPlan again;
  if (!PlanCsvImport(bytes, filled.records(), "随机的密码名称1700000000", &again).ok()) fail("planning again");
  const double againMs = msSince(start);
  if (!again.add.empty()) fail("the second plan (it adds records)");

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

  std::printf("import's peak heap (read, decode, parse, plan; empty vault):\n");
  std::printf("  %-40s %10s %11s %8s %12s  %s\n", "file", "size", "peak", "peak/size", "time", "outcome");
  const std::string peakCsv = (folder / "peak.csv").string();
  printPeak("browser export, " + std::to_string(n) + " rows", peakCsv, browserExport(n));
  printPeak(std::to_string(kMaxCsvRecords) + " short records", peakCsv,
            fileOf("name,url,username,password,note\n", kMaxCsvRecords,
                   [](std::size_t i) { return ",,u" + std::to_string(i) + ",p" + std::to_string(i) + ",\n"; }));
  const std::string largest = largestFile("x");
  printPeak("largest accepted, UTF-8", peakCsv, largest);
  printPeak("largest accepted, GB18030 Chinese", peakCsv, largestFile("\xB0\xA1"));
  printPeak("largest accepted size, UTF-16", peakCsv, utf16Of(largest, kMaxCsvFileBytes));
  printPeak("refused: 64 MB of commas", peakCsv, std::string(kMaxCsvFileBytes, ','));
  std::string empty = "username,password\n";
  while (empty.size() + 2 <= kMaxCsvFileBytes) empty += ",\n";
  printPeak("refused: 33 million empty records", peakCsv, empty);
  printPeak("refused: one record too many", peakCsv,
            fileOf("username,password\n", kMaxCsvRecords + 1,
                   [](std::size_t i) { return "u" + std::to_string(i) + ",p\n"; }));

  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}

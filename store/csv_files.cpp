// The files of an import and an export: the whole of a file read, and a
// file written beside its place and renamed into it.
#include "store/csv_export.h"
#include "store/csv_import.h"
#include "store/file_steps.h"

#include <algorithm>
#include <new>

CsvProblem ReadCsvFile(const std::string& path, SecretBytes* bytes) {
  bytes->Clear();
  CsvProblem problem;
  bool outOfMemory = false;
  const auto fits = [&](unsigned long long size) {
    if (size <= kMaxCsvFileBytes) return true;
    problem.error = CsvError::kTooLarge;
    return false;
  };
  const bool read = ReadFileInChunks(
      path,
      [&](unsigned long long size) {
        if (!fits(size)) return false;
        // Told once the read has closed the file and wiped its chunk.
        try {
          bytes->Reserve(static_cast<std::size_t>(size));
        } catch (const std::bad_alloc&) {
          outOfMemory = true;
          return false;
        }
        return true;
      },
      [&](const char* chunk, std::size_t count) {
        // A file may grow while it is read.
        if (!fits(bytes->size() + count)) return false;
        try {
          bytes->Append(chunk, count);
        } catch (const std::bad_alloc&) {
          outOfMemory = true;
          return false;
        }
        return true;
      });
  if (outOfMemory) {
    bytes->Clear();
    throw std::bad_alloc();
  }
  if (!read && problem.ok()) problem.error = CsvError::kUnreadable;
  if (!problem.ok()) bytes->Clear();
  return problem;
}

bool WriteFileInPlace(const std::string& path, const SecretBytes& bytes, const UnfinishedFileNotes* notes,
                      std::string* leftBehind) {
  return WriteFileReplacing(path, bytes.data(), bytes.size(), notes, leftBehind) == ReplaceOutcome::kWritten;
}

bool IsUnfinishedExport(const std::string& path) {
  if (!IsUnfinishedFileName(path)) return false;
  // The start of an export: its byte-order mark and header line.
  const std::string start = std::string("\xEF\xBB\xBF") + kCsvExportHeader + "\r\n";
  std::string head;
  ReadFileInChunks(
      path, [](unsigned long long) { return true; },
      [&](const char* chunk, std::size_t count) {
        head.append(chunk, std::min(count, start.size() - head.size()));
        return head.size() < start.size();
      });
  const bool begun = start.compare(0, head.size(), head) == 0;
  const bool zeroed = !head.empty() && head.find_first_not_of('\0') == std::string::npos;
  return begun || zeroed;
}

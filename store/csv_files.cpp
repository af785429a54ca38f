// The files of an import and an export: the whole of a file read, and a
// file written beside its place and renamed into it.
#include "store/csv_export.h"
#include "store/csv_import.h"
#include "store/file_steps.h"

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

bool WriteFileInPlace(const std::string& path, const SecretBytes& bytes) {
  return WriteFileReplacing(path, bytes.data(), bytes.size());
}

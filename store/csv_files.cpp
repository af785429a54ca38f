// The files of an import and an export: the whole of a file read, and a
// file written beside its place and renamed into it.
#include "store/csv_export.h"
#include "store/csv_import.h"
#include "store/file_steps.h"

CsvProblem ReadCsvFile(const std::string& path, SecretBytes* bytes) {
  bytes->Clear();
  CsvProblem problem;
  const auto fits = [&](unsigned long long size) {
    if (size <= kMaxCsvFileBytes) return true;
    problem.error = CsvError::kTooLarge;
    return false;
  };
  const bool read = ReadFileInChunks(
      path,
      [&](unsigned long long size) {
        if (!fits(size)) return false;
        bytes->Reserve(static_cast<std::size_t>(size));
        return true;
      },
      [&](const char* chunk, std::size_t count) {
        // A file may grow while it is read.
        if (!fits(bytes->size() + count)) return false;
        bytes->Append(chunk, count);
        return true;
      });
  if (!read && problem.ok()) problem.error = CsvError::kUnreadable;
  if (!problem.ok()) bytes->Clear();
  return problem;
}

bool WriteFileInPlace(const std::string& path, const SecretBytes& bytes) {
  return WriteFileReplacing(path, bytes.data(), bytes.size());
}

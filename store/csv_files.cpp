// The files of an import and an export: the whole of a file read, and a
// file written beside its place and renamed into it.
#include "framework/secure_wipe.h"
#include "store/csv_export.h"
#include "store/csv_import.h"
#include "store/file_steps.h"

#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

constexpr std::size_t kChunk = 1 << 16;
constexpr int kMostTemporaryNames = 100;

// The n-th name tried for the file before it is whole, beside path.
std::string TemporaryName(const std::string& path, int n) {
  return path + ".partial" + (n == 1 ? std::string() : "-" + std::to_string(n));
}

}  // namespace

#ifdef _WIN32

namespace {

bool WriteAll(HANDLE file, const char* bytes, std::size_t count) {
  while (count > 0) {
    const DWORD part = static_cast<DWORD>(count < kChunk ? count : kChunk);
    DWORD put = 0;
    if (!::WriteFile(file, bytes, part, &put, nullptr) || put == 0) return false;
    bytes += put;
    count -= put;
  }
  return true;
}

}  // namespace

CsvProblem ReadCsvFile(const std::string& path, SecretBytes* bytes) {
  bytes->Clear();
  HANDLE file = ::CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return CsvProblem{CsvError::kUnreadable, 0};
  LARGE_INTEGER size{};
  CsvProblem problem;
  if (!::GetFileSizeEx(file, &size)) {
    problem.error = CsvError::kUnreadable;
  } else if (static_cast<unsigned long long>(size.QuadPart) > kMaxCsvFileBytes) {
    problem.error = CsvError::kTooLarge;
  } else {
    bytes->Reserve(static_cast<std::size_t>(size.QuadPart));
    std::vector<char> chunk(kChunk);
    for (;;) {
      DWORD got = 0;
      if (!::ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) {
        problem.error = CsvError::kUnreadable;
        break;
      }
      if (got == 0) break;
      if (bytes->size() + got > kMaxCsvFileBytes) {  // it grew while read
        problem.error = CsvError::kTooLarge;
        break;
      }
      bytes->Append(chunk.data(), got);
    }
    SecureWipe(chunk.data(), chunk.size());
  }
  ::CloseHandle(file);
  if (!problem.ok()) bytes->Clear();
  return problem;
}

bool WriteFileInPlace(const std::string& path, const SecretBytes& bytes) {
  std::string temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int n = 1; n <= kMostTemporaryNames && file == INVALID_HANDLE_VALUE; ++n) {
    temporary = TemporaryName(path, n);
    // No other program opens it while it is written.
    file = ::CreateFileW(WidePath(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = WriteAll(file, bytes.data(), bytes.size()) && ::FlushFileBuffers(file);
  if (!ok) {
    ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    ::SetEndOfFile(file);
  }
  ok = ::CloseHandle(file) && ok;
  ok = ok && RenameReplacing(temporary, path);
  if (!ok) ::DeleteFileW(WidePath(temporary).c_str());
  return ok;
}

#else

namespace {

bool WriteAll(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t put = ::write(fd, bytes, count < kChunk ? count : kChunk);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    count -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

CsvProblem ReadCsvFile(const std::string& path, SecretBytes* bytes) {
  bytes->Clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return CsvProblem{CsvError::kUnreadable, 0};
  struct stat info;
  CsvProblem problem;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    problem.error = CsvError::kUnreadable;
  } else if (static_cast<unsigned long long>(info.st_size) > kMaxCsvFileBytes) {
    problem.error = CsvError::kTooLarge;
  } else {
    bytes->Reserve(static_cast<std::size_t>(info.st_size));
    std::vector<char> chunk(kChunk);
    for (;;) {
      const ssize_t got = ::read(fd, chunk.data(), chunk.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        problem.error = CsvError::kUnreadable;
        break;
      }
      if (got == 0) break;
      if (bytes->size() + static_cast<std::size_t>(got) > kMaxCsvFileBytes) {  // it grew while read
        problem.error = CsvError::kTooLarge;
        break;
      }
      bytes->Append(chunk.data(), static_cast<std::size_t>(got));
    }
    SecureWipe(chunk.data(), chunk.size());
  }
  ::close(fd);
  if (!problem.ok()) bytes->Clear();
  return problem;
}

bool WriteFileInPlace(const std::string& path, const SecretBytes& bytes) {
  std::string temporary;
  int fd = -1;
  for (int n = 1; n <= kMostTemporaryNames && fd < 0; ++n) {
    temporary = TemporaryName(path, n);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  if (!ok) ::ftruncate(fd, 0);
  ok = ::close(fd) == 0 && ok;
  ok = ok && RenameReplacing(temporary, path);
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

#endif

/*
 * Copies, renames, writes, erases, lists and compares whole files by path, once on the Windows API
 * and once on POSIX calls, with the preprocessor choosing the half. A replacing write fills a
 * partial file beside the target, flushes and closes it, and only then renames it over the target,
 * so the old content stays in place until the new one is complete. Optional notes record the
 * partial name before the file is made and drop it once that name is gone. Each half also supplies
 * the same few read helpers, on which the comparison at the end is built.
 */
#include "store/file_steps.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#endif

#include "base/secure_wipe.h"
#include "base/wide_text.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace {

constexpr std::size_t kCopyChunk = 1 << 16;
// Bounds both the search for a free name in WriteFileReplacing and the numbers
// IsUnfinishedFileName accepts. Lowering it would leave files with higher numbers unrecognised.
constexpr int kMostPartialNames = 100;

// The n-th name tried for a file before it is whole, beside path.
std::string PartialName(const std::string& path, int n) {
  // For "vault.db", n = 1 gives "vault.db.partial" and n = 2 gives "vault.db.partial-2". The name
  // stays in the target's folder so that the final rename does not cross file systems.
  // IsUnfinishedFileName parses this form, so the two must change together.
  return path + ".partial" + (n == 1 ? std::string() : "-" + std::to_string(n));
}

// Notes the partial name before the file is made; forgets it again when the
// name was taken.
bool Note(const UnfinishedFileNotes* notes, const std::string& path) { return !notes || notes->note(path); }
void Forget(const UnfinishedFileNotes* notes, const std::string& path) {
  if (notes) notes->forget(path);
}

// After a failed write: the unfinished file goes, its bytes overwritten first.
ReplaceOutcome EraseUnfinished(const std::string& partial, const UnfinishedFileNotes* notes, std::string* leftBehind) {
  // The note is dropped only once the name is gone. Otherwise it stays, and the caller learns the
  // path through leftBehind, if given.
  if (EraseFile(partial)) {
    Forget(notes, partial);
    return ReplaceOutcome::kNotWritten;
  }
  if (leftBehind) *leftBehind = partial;
  return ReplaceOutcome::kLeftBehind;
}

}  // namespace

// Looks at what follows the last ".partial", which is 8 characters long. "x.partial" and
// "x.partial-12" pass; "x.partial-", "x.partial-05", "x.partial.txt" and "x.partial-101" do not.
bool IsUnfinishedFileName(const std::string& path) {
  const std::string::size_type dot = path.rfind(".partial");
  if (dot == std::string::npos) return false;
  const std::string end = path.substr(dot + 8);
  if (end.empty()) return true;
  if (end.size() < 2 || end[0] != '-' || end[1] == '0') return false;
  for (std::size_t i = 1; i < end.size(); ++i) {
    if (end[i] < '0' || end[i] > '9') return false;
  }
  return std::stoi(end.substr(1)) <= kMostPartialNames;
}

#ifdef _WIN32

namespace {

using ReadHandle = HANDLE;
// CreateFileW reports failure with this value, not with null, so SameContent must test against it.
const ReadHandle kNotOpen = INVALID_HANDLE_VALUE;

HANDLE OpenToRead(const std::string& path) {
  // Sharing all three kinds of access lets the open succeed while another program has the file
  // open for writing, and lets others rename or delete it meanwhile.
  return ::CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void CloseRead(HANDLE file) { ::CloseHandle(file); }

// One read of up to count bytes: got 0 at the end of the file.
bool ReadSome(HANDLE file, char* bytes, std::size_t count, std::size_t* got) {
  DWORD read = 0;
  if (!::ReadFile(file, bytes, static_cast<DWORD>(count), &read, nullptr)) return false;
  *got = read;
  return true;
}

bool WriteAll(HANDLE file, const char* bytes, std::size_t count) {
  while (count > 0) {
    // The cap keeps the count within a DWORD, however large the size_t is.
    const DWORD part = static_cast<DWORD>(count < kCopyChunk ? count : kCopyChunk);
    DWORD put = 0;
    // A write may take fewer bytes than asked, so the loop goes on from there. One that takes none
    // counts as a failure, or the loop would not end.
    if (!::WriteFile(file, bytes, part, &put, nullptr) || put == 0) return false;
    bytes += put;
    count -= put;
  }
  return true;
}

bool CopyContent(HANDLE from, HANDLE to) {
  std::vector<char> chunk(kCopyChunk);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(from, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) return false;
    // The flush belongs to the copy: success means that the system was made to write the data out,
    // not just to cache it.
    if (got == 0) return ::FlushFileBuffers(to) != FALSE;
    if (!WriteAll(to, chunk.data(), got)) return false;
  }
}

}  // namespace

bool NameTaken(const std::string& path) {
  if (::GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD error = ::GetLastError();
  // Doubt counts as taken: after an error such as access denied, the name is not reported as free.
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  // Without the replace flag the move fails when to exists. Write-through makes the call wait
  // until the move is on the disk.
  return ::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool RenameReplacing(const std::string& from, const std::string& to) {
  return ::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool CopyToNewFile(const std::string& from, const std::string& to) {
  HANDLE source = OpenToRead(from);
  if (source == INVALID_HANDLE_VALUE) return false;
  const std::wstring target = WidePath(to);
  // CREATE_NEW fails when the name exists, so the delete further down can only hit a file made
  // here.
  HANDLE copy = ::CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (copy == INVALID_HANDLE_VALUE) {
    ::CloseHandle(source);
    return false;
  }
  const bool copied = CopyContent(source, copy);
  ::CloseHandle(source);
  // Closed before the delete, which the unshared handle would block. A failed close fails the
  // copy.
  const bool closed = ::CloseHandle(copy) != FALSE;
  if (copied && closed) return true;
  ::DeleteFileW(target.c_str());
  return false;
}

ReplaceOutcome WriteFileReplacing(const std::string& path, const char* bytes, std::size_t count,
                                  const UnfinishedFileNotes* notes, std::string* leftBehind) {
  std::string partial;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int n = 1; n <= kMostPartialNames && file == INVALID_HANDLE_VALUE; ++n) {
    partial = PartialName(path, n);
    // A name taken may be one noted earlier (a file left behind): its note stays.
    if (NameTaken(partial)) continue;
    // Noted before creation, so that a crash between the two steps leaves a note without a file
    // rather than a file without a note.
    if (!Note(notes, partial)) return ReplaceOutcome::kNotWritten;
    file =
        ::CreateFileW(WidePath(partial).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) break;
    // Read at once, because the forget callback may make calls that change the last error.
    const DWORD error = ::GetLastError();
    Forget(notes, partial);
    // Only a name that someone took since the NameTaken test is worth another number. Other errors
    // would likely meet the next name too.
    if (error != ERROR_FILE_EXISTS) return ReplaceOutcome::kNotWritten;
  }
  if (file == INVALID_HANDLE_VALUE) return ReplaceOutcome::kNotWritten;
  // The data is flushed before the rename, so that the target's name does not come to stand for
  // content that is not on the disk yet.
  bool ok = WriteAll(file, bytes, count) && ::FlushFileBuffers(file);
  // The close comes first in the condition so that it runs even after a failed write. The rename,
  // too, needs this unshared handle closed.
  ok = ::CloseHandle(file) && ok;
  ok = ok && RenameReplacing(partial, path);
  if (!ok) return EraseUnfinished(partial, notes, leftBehind);
  Forget(notes, partial);
  return ReplaceOutcome::kWritten;
}

bool EraseFile(const std::string& path) {
  // Opened without truncating, so the zeros go over the existing bytes from the start of the file.
  HANDLE file =
      ::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file, &size)) {
      const std::vector<char> zeros(kCopyChunk, '\0');
      unsigned long long left = static_cast<unsigned long long>(size.QuadPart);
      bool ok = true;
      while (ok && left > 0) {
        // 100000 bytes take two writes, of 65536 and 34464. The file keeps its length.
        const std::size_t part = left < zeros.size() ? static_cast<std::size_t>(left) : zeros.size();
        ok = WriteAll(file, zeros.data(), part);
        left -= part;
      }
      ::FlushFileBuffers(file);
    }
    ::CloseHandle(file);
  }
  // The result speaks for the name: true when nothing bears it any more, also when there was no
  // file to begin with.
  return RemoveFileNamed(path);
}

bool ReadFileInChunks(const std::string& path, const std::function<bool(unsigned long long size)>& size,
                      const std::function<bool(const char* chunk, std::size_t count)>& take) {
  HANDLE file = OpenToRead(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER bytes{};
  // size is called once, before the first chunk. If it returns false, nothing is read and the
  // whole call gives false, as it does when take refuses a chunk.
  bool ok = ::GetFileSizeEx(file, &bytes) && size(static_cast<unsigned long long>(bytes.QuadPart));
  std::vector<char> chunk(kCopyChunk);
  while (ok) {
    DWORD got = 0;
    ok = ::ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) != FALSE;
    // At the end of the file ok is still true, so an empty file succeeds without a call to take.
    if (!ok || got == 0) break;
    ok = take(chunk.data(), got);
  }
  // The buffer still holds file content here, also after a refusal or a read error, so it is wiped
  // before the vector frees it.
  SecureWipe(chunk.data(), chunk.size());
  ::CloseHandle(file);
  return ok;
}

bool RemoveFileNamed(const std::string& path) {
  if (::DeleteFileW(WidePath(path).c_str())) return true;
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::vector<std::string> FilesNamedLike(const std::string& pathPrefix) {
  std::vector<std::string> paths;
  const std::string::size_type slash = pathPrefix.find_last_of("/\\");
  // Keeps the trailing slash, so that folder + name is a full path again. Without a slash the
  // folder is empty and the results are relative to the current directory.
  const std::string folder = slash == std::string::npos ? std::string() : pathPrefix.substr(0, slash + 1);
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(WidePath(pathPrefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return paths;
  do {
    // The search also matches short 8.3 names: the long one must begin so too.
    const std::string name = Utf8OfWide(found.cFileName, std::wcslen(found.cFileName));
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        name.compare(0, pathPrefix.size() - folder.size(), pathPrefix, folder.size()) == 0) {
      paths.push_back(folder + name);
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return paths;
}

#else

namespace {

// Makes a new or renamed directory entry durable, which syncing the file alone does not promise.
// The folder of "/d/a" is "/d", of "/a" it is "/", and of "a" it is ".". The result is not
// reported, as the step itself is already done.
void SyncFolderOf(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool WriteAll(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t put = ::write(fd, bytes, count);
    // A signal that arrives before any byte was written is no failure: the same bytes are tried
    // again.
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    count -= static_cast<std::size_t>(put);
  }
  return true;
}

bool CopyContent(int from, int to) {
  std::vector<char> chunk(kCopyChunk);
  for (;;) {
    const ssize_t got = ::read(from, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return ::fsync(to) == 0;
    if (!WriteAll(to, chunk.data(), static_cast<std::size_t>(got))) return false;
  }
}

}  // namespace

bool NameTaken(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a link that points nowhere still counts as a taken name. So
  // does an error other than ENOENT.
  return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  // The flag makes the kernel refuse an existing target in the same step as the rename, leaving no
  // gap between a test and the move.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    // A file system without the flag: a second name, then the first one goes.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
    // link also fails when to exists, so the fallback replaces nothing either. For a moment the
    // file bears both names.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
  }
  SyncFolderOf(to);
  return true;
}

bool RenameReplacing(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  SyncFolderOf(to);
  return true;
}

bool CopyToNewFile(const std::string& from, const std::string& to) {
  const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  // O_EXCL refuses an existing name, even a link, so the unlink on failure removes only a file
  // made here. Mode 0600 keeps the copy to its owner.
  const int copy = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (copy < 0) {
    ::close(source);
    return false;
  }
  const bool copied = CopyContent(source, copy);
  ::close(source);
  const bool closed = ::close(copy) == 0;
  if (copied && closed) {
    SyncFolderOf(to);
    return true;
  }
  ::unlink(to.c_str());
  return false;
}

ReplaceOutcome WriteFileReplacing(const std::string& path, const char* bytes, std::size_t count,
                                  const UnfinishedFileNotes* notes, std::string* leftBehind) {
  std::string partial;
  int fd = -1;
  for (int n = 1; n <= kMostPartialNames && fd < 0; ++n) {
    partial = PartialName(path, n);
    // A name taken may be one noted earlier (a file left behind): its note stays.
    if (NameTaken(partial)) continue;
    if (!Note(notes, partial)) return ReplaceOutcome::kNotWritten;
    // The rename carries this file's mode along: the target ends up with 0600 at most, whatever
    // the replaced file had.
    fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) break;
    // Saved before Forget, whose callback may overwrite errno.
    const int error = errno;
    Forget(notes, partial);
    if (error != EEXIST) return ReplaceOutcome::kNotWritten;
  }
  if (fd < 0) return ReplaceOutcome::kNotWritten;
  // The order is write, sync, close, rename. Each step runs only if those before it worked, except
  // the close, which runs regardless so that the descriptor is not leaked.
  bool ok = WriteAll(fd, bytes, count) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && RenameReplacing(partial, path);
  if (!ok) return EraseUnfinished(partial, notes, leftBehind);
  Forget(notes, partial);
  return ReplaceOutcome::kWritten;
}

bool EraseFile(const std::string& path) {
  // With O_NOFOLLOW a symbolic link does not open: its target is not overwritten, and only the
  // link itself is removed below.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  struct stat info;
  if (fd >= 0) {
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
      const std::vector<char> zeros(kCopyChunk, '\0');
      unsigned long long left = static_cast<unsigned long long>(info.st_size);
      bool ok = true;
      while (ok && left > 0) {
        const std::size_t part = left < zeros.size() ? static_cast<std::size_t>(left) : zeros.size();
        ok = WriteAll(fd, zeros.data(), part);
        left -= part;
      }
      ::fsync(fd);
    }
    ::close(fd);
  }
  return RemoveFileNamed(path);
}

bool ReadFileInChunks(const std::string& path, const std::function<bool(unsigned long long size)>& size,
                      const std::function<bool(const char* chunk, std::size_t count)>& take) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  // A directory can be opened for reading as well, so the type is checked before size is asked.
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && size(static_cast<unsigned long long>(info.st_size));
  std::vector<char> chunk(kCopyChunk);
  while (ok) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    ok = got >= 0;
    if (got <= 0) break;
    ok = take(chunk.data(), static_cast<std::size_t>(got));
  }
  SecureWipe(chunk.data(), chunk.size());
  ::close(fd);
  return ok;
}

bool RemoveFileNamed(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

std::vector<std::string> FilesNamedLike(const std::string& pathPrefix) {
  std::vector<std::string> paths;
  const std::string::size_type slash = pathPrefix.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : pathPrefix.substr(0, slash + 1);
  // For "/d/vault.db" the folder is "/d/" and start is "vault.db", which matches "vault.db" itself
  // and "vault.db.partial-2".
  const std::string start = pathPrefix.substr(folder.size());
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return paths;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string path = folder + entry->d_name;
    struct stat info;
    // The cheap name test comes first, so lstat runs only on matches. Links and directories are
    // left out. The order of the list is whatever readdir gives.
    if (std::string(entry->d_name).compare(0, start.size(), start) == 0 && ::lstat(path.c_str(), &info) == 0 &&
        S_ISREG(info.st_mode)) {
      paths.push_back(path);
    }
  }
  ::closedir(listing);
  return paths;
}

namespace {

using ReadHandle = int;
constexpr ReadHandle kNotOpen = -1;

int OpenToRead(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }

void CloseRead(int fd) { ::close(fd); }

// One read of up to count bytes: got 0 at the end of the file.
bool ReadSome(int fd, char* bytes, std::size_t count, std::size_t* got) {
  ssize_t read;
  do {
    read = ::read(fd, bytes, count);
  } while (read < 0 && errno == EINTR);
  if (read < 0) return false;
  *got = static_cast<std::size_t>(read);
  return true;
}

}  // namespace

#endif

namespace {

// Reads up to count bytes; fewer only at the end of the file.
bool ReadChunk(ReadHandle file, char* bytes, std::size_t count, std::size_t* got) {
  *got = 0;
  // One read may bring less than asked before the end. SameContent compares chunk by chunk, so
  // without filling them two equal files read in different portions would seem to differ.
  while (*got < count) {
    std::size_t read = 0;
    if (!ReadSome(file, bytes + *got, count - *got, &read)) return false;
    if (read == 0) break;
    *got += read;
  }
  return true;
}

}  // namespace

// False also when either file cannot be opened or read, so false does not prove that the contents
// differ.
bool SameContent(const std::string& a, const std::string& b) {
  const ReadHandle first = OpenToRead(a);
  const ReadHandle second = first != kNotOpen ? OpenToRead(b) : kNotOpen;
  bool same = second != kNotOpen;
  std::vector<char> one(kCopyChunk);
  std::vector<char> other(kCopyChunk);
  while (same) {
    std::size_t gotOne = 0;
    std::size_t gotOther = 0;
    // The counts are compared before the bytes, so std::equal looks only at bytes read in this
    // round. Files of 65536 and 65537 bytes with the same start pass the first round and differ in
    // the second, 0 against 1.
    same = ReadChunk(first, one.data(), one.size(), &gotOne) &&
           ReadChunk(second, other.data(), other.size(), &gotOther) && gotOne == gotOther &&
           std::equal(one.begin(), one.begin() + static_cast<std::ptrdiff_t>(gotOne), other.begin());
    // With same still true, both files have ended here. Two empty files get this far in the first
    // round and count as equal.
    if (gotOne == 0) break;
  }
  if (second != kNotOpen) CloseRead(second);
  if (first != kNotOpen) CloseRead(first);
  return same;
}

// The file system steps that keep a vault whole: names that are looked at
// before they are used, renames that reach the disk in one step, and copies
// that never overwrite and are on the disk when they return. Paths are UTF-8.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Whether anything bears the name; when that cannot be told, something does.
bool NameTaken(const std::string& path);

// Gives the file at from the name to, unless something bears it already;
// returns once the new name is on the disk.
bool RenameWithoutReplacing(const std::string& from, const std::string& to);

// The same, replacing the file that bears the name to, in one step.
bool RenameReplacing(const std::string& from, const std::string& to);

// Copies the file at from to a new file to, which must not exist yet (it is
// never overwritten), while other programs may hold from open. Returns once
// the whole copy is on the disk. On failure nothing is left under to unless
// something bore that name already.
bool CopyToNewFile(const std::string& from, const std::string& to);

// Where the file that WriteFileReplacing writes before it is whole is noted
// while it exists, so that a run that dies on the way leaves a trace for the
// next one to find and erase. note is called with the file's path before
// the file is made (false: it is not made, and the write fails); forget once
// the file has taken its place or has been removed.
struct UnfinishedFileNotes {
  std::function<bool(const std::string& path)> note;
  std::function<void(const std::string& path)> forget;
};

// How WriteFileReplacing ended.
enum class ReplaceOutcome {
  kWritten,     // path holds the bytes
  kNotWritten,  // path is as it was, and no new file is left
  kLeftBehind,  // path is as it was, but the new file could not be removed (its bytes were overwritten first,
                // where it could be opened): it is left under the name given, still noted
};

// Writes count bytes to a new file beside path that no other program opens
// meanwhile (path.partial, or path.partial-2 and on while those names are
// taken), puts them on the disk and renames the file to path in one step,
// replacing a file there. When any step fails, path is as it was and the new
// file is erased (EraseFile); leftBehind (if given) then names it if it could
// not be removed. notes (if given) note the new file while it exists.
ReplaceOutcome WriteFileReplacing(const std::string& path, const char* bytes, std::size_t count,
                                  const UnfinishedFileNotes* notes = nullptr, std::string* leftBehind = nullptr);

// Whether a path ends as the names of WriteFileReplacing's unfinished files
// do (".partial", ".partial-2" ...).
bool IsUnfinishedFileName(const std::string& name);

// Overwrites every byte of the regular file at path with zeros, puts them on
// the disk and removes the file. True when nothing bears the name afterwards.
bool EraseFile(const std::string& path);

// Reads the whole regular file at path in chunks, while other programs may
// hold it open: size gets the file's size first, then take each chunk in
// order; either stops the read by returning false. The chunk buffer is wiped
// when the read ends. False when the file could not be opened or read, or a
// callback stopped the read.
bool ReadFileInChunks(const std::string& path, const std::function<bool(unsigned long long size)>& size,
                      const std::function<bool(const char* chunk, std::size_t count)>& take);

// Removes the file that bears the name; true when nothing bears it
// afterwards (a folder is never removed).
bool RemoveFileNamed(const std::string& path);

// The paths of the files in the folder of pathPrefix whose names begin with
// its last part, in no particular order.
std::vector<std::string> FilesNamedLike(const std::string& pathPrefix);

// Whether both files can be read and hold the same bytes.
bool SameContent(const std::string& a, const std::string& b);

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

// Writes count bytes to a new file beside path that no other program opens
// meanwhile (path.partial, or path.partial-2 and on while those names are
// taken), puts them on the disk and renames the file to path in one step,
// replacing a file there. False when any step failed: then path is as it was
// and the new file is gone (cut to nothing first, where it was still open).
bool WriteFileReplacing(const std::string& path, const char* bytes, std::size_t count);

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

// Whole-file steps taken through the engine's file layer rather than the
// platform's calls, so that they meet the same layer (and, in tests, the
// same failing layer) as every read and write of the vault. The files are
// opened as the engine opens files that are no database: their bytes pass
// unchanged, never through the page codec. Paths are UTF-8; vfs names a
// registered file layer, null for the engine's default one.
#pragma once

#include <string>

// Copies the file at from, byte for byte, to a new file to (which must not
// exist yet) and puts the copy on the disk. On failure the new file is
// removed again; true when the whole copy is on the disk.
bool CopyThroughFileLayer(const char* vfs, const std::string& from, const std::string& to);

// Removes the file at path; true when nothing bears the name afterwards.
bool RemoveThroughFileLayer(const char* vfs, const std::string& path);

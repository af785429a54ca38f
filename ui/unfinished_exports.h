// The unfinished files of exports, noted in the registry while they exist:
// an export's file holds every password in the clear, and a run that dies
// between making it and renaming it into place would leave it under its
// temporary name for ever. The next start, and the next export, overwrite
// and remove every noted file that is still an unfinished export.
#pragma once

#include "store/file_steps.h"

#include <string>
#include <vector>

// The per-user value under kSettingsKey (REG_MULTI_SZ): the paths noted.
constexpr const wchar_t* kUnfinishedExportsValue = L"UnfinishedExports";

// The notes that WriteFileReplacing keeps while an export's file is unfinished.
const UnfinishedFileNotes& UnfinishedExportNotes();

// Overwrites and removes every noted file that is still an unfinished export
// (IsUnfinishedExport), and forgets it; a noted file that is no longer one
// (gone, or something else under the name now) is forgotten and left alone.
// Returns the paths (UTF-8) of those that could not be removed; they stay noted.
std::vector<std::string> EraseUnfinishedExports();

// EraseUnfinishedExports, saying which files are left, one message each.
void EraseUnfinishedExportsAndTell();

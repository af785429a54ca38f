#include "store/backup_merge.h"

#include "base/secure_wipe.h"

#include <algorithm>
#include <set>
#include <string>

int MergeBackupRecords(const std::vector<VaultRecord>& rescued, const std::vector<VaultRecord>& backup,
                       std::vector<VaultRecord>* merged) {
  for (VaultRecord& record : *merged) {
    for (std::string* text : {&record.name, &record.userName, &record.password}) WipeString(*text);
  }
  merged->clear();
  // The rescued names, looked up where they stand: no copy of them is made.
  std::vector<const std::string*> names;
  names.reserve(rescued.size());
  for (const VaultRecord& record : rescued) names.push_back(&record.name);
  const auto byText = [](const std::string* a, const std::string* b) { return *a < *b; };
  std::sort(names.begin(), names.end(), byText);
  std::vector<const VaultRecord*> added;
  for (const VaultRecord& record : backup) {
    if (!std::binary_search(names.begin(), names.end(), &record.name, byText)) added.push_back(&record);
  }
  // Made as large as it grows first: no record is moved, and none of their
  // texts left behind in memory let go.
  merged->reserve(rescued.size() + added.size());
  // The records that keep their row ids go first, so that none of the new
  // ones the engine gives the others meets one of them.
  std::set<long long> rowIds;
  std::vector<const VaultRecord*> renumbered;
  const auto keepRowId = [&](const VaultRecord* record) {
    if (record->rowId > 0 && rowIds.insert(record->rowId).second) {
      merged->push_back(*record);
    } else {
      renumbered.push_back(record);
    }
  };
  for (const VaultRecord& record : rescued) keepRowId(&record);
  for (const VaultRecord* record : added) keepRowId(record);
  for (const VaultRecord* record : renumbered) {
    merged->push_back(*record);
    merged->back().rowId = 0;
  }
  return static_cast<int>(added.size());
}

// Where a vault's records lie, page by page, and a page damaged on disk: for
// the tests of what happens to a damaged vault.
#pragma once

#include "support/vault_files.h"

#include <map>
#include <set>
#include <string>
#include <vector>

struct PageMap {
  int pages = 0;
  int passwordRoot = 0, keyRoot = 0;            // the two tables' root pages
  std::map<int, std::set<long long>> rowIdsOn;  // each leaf page of table password -> the row ids on it
};

// Reads the map of a sound vault, opened with key.
PageMap mapPages(const std::string& path, const std::string& key);

// A page that holds a piece of a record's overflowing text containing tag,
// other than a b-tree page; 0 when there is none.
int overflowPageHolding(const std::string& path, const std::string& key, const std::string& tag);

// Changes one byte in the middle of page (1-based) as it stands on disk, so
// the whole page decrypts to other bytes.
void damagePage(const std::string& path, int page);

// A leaf in the middle of table password.
std::map<int, std::set<long long>>::const_iterator middleLeaf(const PageMap& map);

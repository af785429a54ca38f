#include "support/vault_pages.h"

#include "codec/page_codec.h"

#include <algorithm>
#include <iterator>

extern "C" int sqlite3_dbdata_init(sqlite3*, char**, const void*);

namespace {

constexpr unsigned char kTableLeaf = 0x0D;
constexpr unsigned char kTableInterior = 0x05;

bool isTablePage(const Bytes& plain) { return plain[0] == kTableLeaf || plain[0] == kTableInterior; }

}  // namespace

PageMap mapPages(const std::string& path, const std::string& key) {
  PageMap map;
  const Bytes file = readFileBytes(path);
  map.pages = static_cast<int>(file.size() / kCodecPageSize);
  sqlite3* db = openWithKey(path, key);
  EXPECT_EQ(SQLITE_OK, sqlite3_dbdata_init(db, nullptr, nullptr));
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "select name, rootpage from sqlite_schema", -1, &stmt, nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    (name == "password" ? map.passwordRoot : map.keyRoot) = sqlite3_column_int(stmt, 1);
  }
  sqlite3_finalize(stmt);
  // Field -1 of a table leaf's cell is its row id.
  sqlite3_prepare_v2(db, "select pgno, value from sqlite_dbdata where field=-1 and pgno>1", -1, &stmt, nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const int page = sqlite3_column_int(stmt, 0);
    if (page != map.keyRoot && plainPage(file, page, key)[0] == kTableLeaf) {
      map.rowIdsOn[page].insert(sqlite3_column_int64(stmt, 1));
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return map;
}

int overflowPageHolding(const std::string& path, const std::string& key, const std::string& tag) {
  const Bytes file = readFileBytes(path);
  for (int page = 2; page <= static_cast<int>(file.size() / kCodecPageSize); ++page) {
    const Bytes plain = plainPage(file, page, key);
    if (!isTablePage(plain) && std::search(plain.begin(), plain.end(), tag.begin(), tag.end()) != plain.end()) {
      return page;
    }
  }
  return 0;
}

void damagePage(const std::string& path, int page) {
  Bytes file = readFileBytes(path);
  file[static_cast<std::size_t>(page - 1) * kCodecPageSize + 700] ^= 0x40;
  writeFileBytes(path, file);
}

std::map<int, std::set<long long>>::const_iterator middleLeaf(const PageMap& map) {
  auto leaf = map.rowIdsOn.begin();
  std::advance(leaf, static_cast<long>(map.rowIdsOn.size() / 2));
  return leaf;
}

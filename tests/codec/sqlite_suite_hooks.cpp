// Hooks that put the codec into SQLite's own test program, testfixture, as
// scripts/sqlite-suite.sh builds it (not part of the program's build).
//
// The script patches the engine's source in two places: the layer a
// connection opens its files with comes from zarvikSuiteOpenVfs, and every
// connection that opened gets zarvikSuiteKeyMain. So each connection's files
// go through a codec layer stacked over whatever layer the test asked for
// (the platform's, the crash simulator, a test layer), and its main database
// is keyed: a journal that any layer beneath writes, crashes or fails is the
// encrypted one.
#include "codec/codec_testing.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char kSuiteKey[] = "sqlite suite key";

// One codec layer made over one layer of the test's.
struct Stacked {
  sqlite3_vfs* under;
  std::string underName;
  int underFileSize;
  sqlite3_vfs* codec;
};

std::vector<Stacked>& stacked() {
  static std::vector<Stacked> layers;
  return layers;
}

bool isCodecLayer(const sqlite3_vfs* vfs) { return std::strncmp(vfs->zName, "zarvik", 6) == 0; }

}  // namespace

// The layer a connection opens with: a codec layer over the one named
// (null: the default). Test layers come and go under reused names and
// addresses, so a codec layer is reused only while its layer beneath is
// the same one.
extern "C" sqlite3_vfs* zarvikSuiteOpenVfs(const char* name) {
  sqlite3_vfs* under = sqlite3_vfs_find(name);
  // The codec layers made here are registered right behind the default, so
  // when a test removes a default layer one of them comes first: the
  // default meant is the first layer that is not a codec layer.
  while (name == nullptr && under != nullptr && isCodecLayer(under)) under = under->pNext;
  if (under == nullptr || isCodecLayer(under)) return under;
  for (const Stacked& s : stacked()) {
    if (s.under == under && s.underName == under->zName && s.underFileSize == under->szOsFile) return s.codec;
  }
  // Registered layers stay for the life of the process, as the engine
  // expects of them.
  std::string* codecName = new std::string("zarvik-suite-" + std::to_string(stacked().size() + 1));
  if (codecRegisterVfs(codecName->c_str(), under->zName, false) != SQLITE_OK) return under;
  sqlite3_vfs* codec = sqlite3_vfs_find(codecName->c_str());
  stacked().push_back(Stacked{under, under->zName, under->szOsFile, codec});
  return codec;
}

// Keys the main database of a connection just opened, when it is a file
// opened through a codec layer. ZARVIK_SUITE_KEY=0 in the environment
// leaves every database plain (the codec then only passes bytes through).
extern "C" void zarvikSuiteKeyMain(sqlite3* db) {
  const char* setting = std::getenv("ZARVIK_SUITE_KEY");
  if (setting != nullptr && std::strcmp(setting, "0") == 0) return;
  sqlite3_key(db, kSuiteKey, static_cast<int>(sizeof kSuiteKey - 1));
}

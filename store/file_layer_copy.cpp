/*
 * Copies and deletes whole files by calling the methods of a registered SQLite file layer
 * directly, without a database connection. A copy opens both files, moves the bytes in chunks,
 * syncs and closes the new file, and deletes it again if one of these steps fails. After a delete,
 * NameTaken asks the platform, not the layer, whether the name is gone.
 */
#include "store/file_layer_copy.h"

#include "store/file_steps.h"

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

constexpr int kCopyChunk = 1 << 16;

// A name as the file layer wants it: followed by two more terminators
// (where it looks for URI parameters, it finds none).
std::vector<char> LayerName(const std::string& path) {
  std::vector<char> name(path.begin(), path.end());
  name.insert(name.end(), 3, '\0');
  return name;
}

// One file open through a file layer, closed with the object.
class LayerFile {
 public:
  // Rounds up to whole 8-byte units: szOsFile 20 gives (20 + 7) / 8 = 3, so 24 bytes. The vector
  // starts zeroed, so pMethods is null and Close does nothing before a successful Open.
  explicit LayerFile(sqlite3_vfs* vfs) : m_vfs(vfs), m_block((static_cast<std::size_t>(vfs->szOsFile) + 7) / 8) {}
  ~LayerFile() { Close(); }
  LayerFile(const LayerFile&) = delete;
  LayerFile& operator=(const LayerFile&) = delete;

  bool Open(const std::vector<char>& name, int flags) {
    int out = 0;
    if (m_vfs->xOpen(m_vfs, name.data(), File(), flags, &out) != SQLITE_OK) {
      // A file the layer could not open must not be closed.
      File()->pMethods = nullptr;
      return false;
    }
    return File()->pMethods != nullptr;
  }
  bool Close() {
    sqlite3_file* file = File();
    if (file->pMethods == nullptr) return true;
    const bool closed = file->pMethods->xClose(file) == SQLITE_OK;
    file->pMethods = nullptr;
    return closed;
  }
  sqlite3_file* File() { return reinterpret_cast<sqlite3_file*>(m_block.data()); }

 private:
  sqlite3_vfs* m_vfs;
  std::vector<sqlite3_int64> m_block;  // 8-byte aligned, at least szOsFile bytes
};

sqlite3_vfs* FindLayer(const char* vfs) { return sqlite3_vfs_find(vfs); }

bool CopyBytes(sqlite3_file* from, sqlite3_file* to) {
  sqlite3_int64 size = 0;
  if (from->pMethods->xFileSize(from, &size) != SQLITE_OK) return false;
  std::vector<char> chunk(kCopyChunk);
  for (sqlite3_int64 at = 0; at < size; at += kCopyChunk) {
    const int count = static_cast<int>(size - at < kCopyChunk ? size - at : kCopyChunk);
    // A short read is an error code here, so a source that shrinks meanwhile fails the copy.
    // 150000 bytes go as 65536, 65536 and 18928.
    if (from->pMethods->xRead(from, chunk.data(), count, at) != SQLITE_OK ||
        to->pMethods->xWrite(to, chunk.data(), count, at) != SQLITE_OK) {
      return false;
    }
  }
  return to->pMethods->xSync(to, SQLITE_SYNC_FULL) == SQLITE_OK;
}

}  // namespace

bool CopyThroughFileLayer(const char* vfs, const std::string& from, const std::string& to) {
  sqlite3_vfs* layer = FindLayer(vfs);
  if (layer == nullptr) return false;
  // A layer may keep the name pointer until xClose, so the names are declared before the files and
  // outlive them.
  const std::vector<char> fromName = LayerName(from);
  const std::vector<char> toName = LayerName(to);
  LayerFile source(layer);
  LayerFile copy(layer);
  if (!source.Open(fromName, SQLITE_OPEN_READONLY | SQLITE_OPEN_TRANSIENT_DB)) return false;
  // If to exists, this exclusive open fails and returns ahead of the cleanup below, which would
  // delete that file.
  if (!copy.Open(toName,
                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_TRANSIENT_DB)) {
    return false;
  }
  const bool copied = CopyBytes(source.File(), copy.File());
  const bool closed = copy.Close();
  source.Close();
  if (copied && closed) return true;
  RemoveThroughFileLayer(vfs, to);
  return false;
}

bool RemoveThroughFileLayer(const char* vfs, const std::string& path) {
  if (!NameTaken(path)) return true;
  sqlite3_vfs* layer = FindLayer(vfs);
  if (layer == nullptr) return false;
  const std::vector<char> name = LayerName(path);
  layer->xDelete(layer, name.data(), 1);
  return !NameTaken(path);
}

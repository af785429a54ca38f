#include "store/secret_buffers.h"

#include "base/secure_wipe.h"

#include <algorithm>
#include <utility>

SecretBytes::~SecretBytes() { WipeString(bytes_); }

SecretBytes::SecretBytes(SecretBytes&& other) noexcept : bytes_(std::move(other.bytes_)) {
  // A short text moves by copy: what stays in the other's own buffer goes.
  WipeString(other.bytes_);
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    WipeString(bytes_);
    bytes_.swap(other.bytes_);
    WipeString(other.bytes_);
  }
  return *this;
}

void SecretBytes::Reserve(std::size_t count) {
  if (count <= bytes_.capacity()) return;
  std::string larger;
  larger.reserve(count);
  larger.append(bytes_);
  WipeString(bytes_);
  bytes_.swap(larger);
}

void SecretBytes::Append(const char* bytes, std::size_t count) {
  if (bytes_.size() + count > bytes_.capacity()) Reserve(std::max(bytes_.size() + count, 2 * bytes_.capacity()));
  bytes_.append(bytes, count);
}

// Only the bytes held need it: nothing is written beyond them (growing
// copies into a larger buffer and wipes the old one). A buffer used again
// for many short texts is not wiped whole each time.
void SecretBytes::Clear() { WipeString(bytes_, bytes_.size()); }

void SecretBytes::Truncate(std::size_t size) {
  if (size >= bytes_.size()) return;
  SecureWipe(&bytes_[size], bytes_.size() - size);
  bytes_.resize(size);
}

namespace {

void WipeRecords(std::vector<VaultRecord>& records) {
  for (VaultRecord& r : records) {
    WipeString(r.name);
    WipeString(r.userName);
    WipeString(r.password);
  }
  records.clear();
}

}  // namespace

SecretRecords::~SecretRecords() { WipeRecords(records_); }

SecretRecords& SecretRecords::operator=(SecretRecords&& other) noexcept {
  if (this != &other) {
    WipeRecords(records_);
    records_.swap(other.records_);
  }
  return *this;
}

void SecretRecords::Reserve(std::size_t count) {
  if (count <= records_.capacity()) return;
  // Moving the records would leave short texts behind in the old block.
  std::vector<VaultRecord> larger;
  larger.reserve(count);
  try {
    for (const VaultRecord& r : records_) larger.push_back(r);
  } catch (...) {  // out of memory half-way: the copies made so far go too
    WipeRecords(larger);
    throw;
  }
  WipeRecords(records_);
  records_.swap(larger);
}

const VaultRecord& SecretRecords::Add(const char* name, std::size_t nameSize, const char* userName,
                                      std::size_t userNameSize, const char* password, std::size_t passwordSize,
                                      long long rowId) {
  if (records_.size() == records_.capacity()) Reserve(std::max<std::size_t>(16, 2 * records_.capacity()));
  records_.emplace_back();
  VaultRecord& r = records_.back();
  r.rowId = rowId;
  r.name.assign(name, nameSize);
  r.userName.assign(userName, userNameSize);
  r.password.assign(password, passwordSize);
  return r;
}

const VaultRecord& SecretRecords::Add(const std::string& name, const std::string& userName,
                                      const std::string& password) {
  return Add(name.data(), name.size(), userName.data(), userName.size(), password.data(), password.size());
}

void SecretRecords::Clear() { WipeRecords(records_); }

// Owners of texts that may hold passwords on their way into or out of the
// vault (a file's bytes, its decoded text, parsed fields, records): every
// byte they ever held is overwritten when they let it go. They grow only by
// copying into a larger buffer and wiping the old one, so no stale copy is
// left in freed memory; they are never copied, and a move hands the buffer on.
#pragma once

#include "base/secure_wipe.h"
#include "store/new_vault.h"

#include <cstddef>
#include <string>
#include <vector>

// A byte buffer (UTF-8 text or raw file bytes), wiped when let go.
class SecretBytes {
 public:
  SecretBytes() = default;
  ~SecretBytes();
  SecretBytes(SecretBytes&& other) noexcept;
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;

  // Makes room for count bytes in all, so that appends up to it never move
  // the bytes.
  void Reserve(std::size_t count);
  void Append(const char* bytes, std::size_t count);
  void Append(char byte) { Append(&byte, 1); }
  // Wipes what it holds and becomes empty.
  void Clear();
  // Wipes the bytes from size on and keeps the ones before it, in the same
  // buffer.
  void Truncate(std::size_t size);

  const char* data() const { return bytes_.data(); }
  // The bytes to change in place (up to size()).
  char* MutableData() { return &bytes_[0]; }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  // The bytes as a text, for reading only (growing it would leave a copy).
  const std::string& str() const { return bytes_; }

 private:
  std::string bytes_;
};

// Records on their way into or out of the vault, each text wiped when the
// list lets it go. Records are added in place and never move once added
// unless the list grows, which copies them and wipes the old ones.
class SecretRecords {
 public:
  SecretRecords() = default;
  ~SecretRecords();
  SecretRecords(SecretRecords&& other) noexcept = default;
  SecretRecords& operator=(SecretRecords&& other) noexcept;
  SecretRecords(const SecretRecords&) = delete;
  SecretRecords& operator=(const SecretRecords&) = delete;

  void Reserve(std::size_t count);
  // Adds a record of the three texts and returns it (row id 0: a record
  // not stored yet).
  const VaultRecord& Add(const char* name, std::size_t nameSize, const char* userName, std::size_t userNameSize,
                         const char* password, std::size_t passwordSize, long long rowId = 0);
  const VaultRecord& Add(const std::string& name, const std::string& userName, const std::string& password);
  void Clear();

  const std::vector<VaultRecord>& records() const { return records_; }
  std::size_t size() const { return records_.size(); }
  const VaultRecord& operator[](std::size_t i) const { return records_[i]; }

 private:
  std::vector<VaultRecord> records_;
};

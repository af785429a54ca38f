// The records an import plans to add, held compactly: each text is a span
// of one buffer (the parsed file's own text, the shaped forms written over
// the fields they came from), and a name made unique is kept as its parts
// (the name, the user name after it, a number) and put together only when
// it is read. A record costs 24 bytes beyond the file's text. The buffer
// and every name put together are wiped when let go.
#pragma once

#include "store/new_vault.h"
#include "store/secret_buffers.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class PlannedRecords {
 public:
  // Where a text stands in the buffer.
  struct Span {
    std::uint32_t at = 0;
    std::uint32_t size = 0;
  };
  // A record's name: base (a span, or the fallback name), with
  // " (user name)" after it where withUser, then, where number is not 0,
  // the first cut bytes of that and " (number)".
  struct Name {
    Span base;
    bool fallback = false;
    bool withUser = false;
    std::uint32_t cut = 0;
    std::uint32_t number = 0;
  };

  PlannedRecords() = default;
  PlannedRecords(PlannedRecords&&) noexcept = default;
  PlannedRecords& operator=(PlannedRecords&& other) noexcept;
  PlannedRecords(const PlannedRecords&) = delete;
  PlannedRecords& operator=(const PlannedRecords&) = delete;

  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }

  // Record i's name, put together into name; its user name and password.
  void NameOf(std::size_t i, SecretBytes* name) const { NameIn(texts_.data(), i, name); }
  std::string_view UserName(std::size_t i) const { return UserNameIn(texts_.data(), i); }
  std::string_view Password(std::size_t i) const { return PasswordIn(texts_.data(), i); }

  // Every record as whole texts (row id 0), into records (emptied first).
  void CopyTo(SecretRecords* records) const;

  void Clear();

  // For the planner: the records are added with spans of a buffer that it
  // hands over when it is done (SetTexts); until then it reads them through
  // the ...In functions, passing that buffer's bytes.
  void SetFallbackName(std::string_view name);
  void Reserve(std::size_t count) { records_.reserve(count); }
  // Texts within a cell (at most 3,000 bytes each).
  void Add(const Name& name, Span userName, Span password);
  void SetTexts(SecretBytes&& texts) { texts_ = std::move(texts); }
  SecretBytes* MutableTexts() { return &texts_; }
  void NameIn(const char* texts, std::size_t i, SecretBytes* name) const;
  std::string_view UserNameIn(const char* texts, std::size_t i) const {
    return TextIn(texts, records_[i].userNameAt, records_[i].userNameSize);
  }
  std::string_view PasswordIn(const char* texts, std::size_t i) const {
    return TextIn(texts, records_[i].passwordAt, records_[i].passwordSize);
  }

  // Puts a name together from its parts (texts: the buffer's bytes).
  static void Compose(const char* texts, const Name& parts, std::string_view fallback, std::string_view userName,
                      SecretBytes* name);

 private:
  // Packed: a cell's text takes fewer than 2^12 bytes, which leaves the
  // top bits of the name's size for its two flags.
  struct Record {
    std::uint32_t nameAt, userNameAt, passwordAt;
    std::uint16_t nameSize, userNameSize, passwordSize;
    std::uint16_t cut;
    std::uint32_t number;
  };
  static_assert(sizeof(Record) == 24, "offsets, sizes and a number, nothing more");
  static constexpr std::uint16_t kFallback = 0x8000, kWithUser = 0x4000, kSizeBits = 0x0FFF;
  static Name NameParts(const Record& r);
  static std::string_view TextIn(const char* texts, std::uint32_t at, std::uint16_t size) {
    return size == 0 ? std::string_view() : std::string_view(texts + at, size);
  }

  SecretBytes texts_;
  SecretBytes fallback_;
  std::vector<Record> records_;  // spans and numbers only: nothing to wipe
};

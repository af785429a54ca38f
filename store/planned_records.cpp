/*
 * Keeps planned records as offsets, sizes and flags, and builds their texts only on request. Add
 * packs a name's parts into a Record, NameParts unpacks them, and Compose turns them into text.
 * The spans mean nothing without their buffer, so the planner passes its bytes to the ...In
 * functions until SetTexts hands the buffer over; NameOf and CopyTo work only after that.
 */
#include "store/planned_records.h"

#include <string>
#include <utility>

PlannedRecords& PlannedRecords::operator=(PlannedRecords&& other) noexcept {
  if (this != &other) {
    texts_ = std::move(other.texts_);
    fallback_ = std::move(other.fallback_);
    records_ = std::move(other.records_);
    // A moved-from vector may hold anything valid; emptied, other has no spans left that point
    // into the buffer it gave away.
    other.records_.clear();
  }
  return *this;
}

void PlannedRecords::SetFallbackName(std::string_view name) {
  fallback_.Clear();
  fallback_.Append(name.data(), name.size());
}

void PlannedRecords::Add(const Name& name, Span userName, Span password) {
  Record r;
  r.nameAt = name.base.at;
  // The flags share the 16 bits with the size: 3,000 bytes (0x0BB8) with withUser set is stored as
  // 0x4BB8. A size of 4,096 or more would lose its upper bits here.
  r.nameSize = static_cast<std::uint16_t>((name.base.size & kSizeBits) | (name.fallback ? kFallback : 0) |
                                          (name.withUser ? kWithUser : 0));
  r.userNameAt = userName.at;
  r.userNameSize = static_cast<std::uint16_t>(userName.size);
  r.passwordAt = password.at;
  r.passwordSize = static_cast<std::uint16_t>(password.size);
  r.cut = static_cast<std::uint16_t>(name.cut);
  r.number = name.number;
  records_.push_back(r);
}

PlannedRecords::Name PlannedRecords::NameParts(const Record& r) {
  Name name;
  name.base = Span{r.nameAt, static_cast<std::uint32_t>(r.nameSize & kSizeBits)};
  name.fallback = (r.nameSize & kFallback) != 0;
  name.withUser = (r.nameSize & kWithUser) != 0;
  name.cut = r.cut;
  name.number = r.number;
  return name;
}

void PlannedRecords::Compose(const char* texts, const Name& parts, std::string_view fallback, std::string_view userName,
                             SecretBytes* name) {
  name->Clear();
  if (parts.fallback) {
    name->Append(fallback.data(), fallback.size());
  } else if (parts.base.size != 0) {
    name->Append(texts + parts.base.at, parts.base.size);
  }
  if (parts.withUser) {
    name->Append(" (", 2);
    name->Append(userName.data(), userName.size());
    name->Append(')');
  }
  if (parts.number != 0) {
    // The cut comes after the user name is added, so it can shorten that too: "Mail" with user
    // "ann", cut 10 and number 2 gives "Mail (ann) (2)", with cut 4 "Mail (2)". It counts bytes,
    // so it has to fall between two characters.
    name->Truncate(parts.cut);
    const std::string number = std::to_string(parts.number);
    name->Append(" (", 2);
    name->Append(number.data(), number.size());
    name->Append(')');
  }
}

void PlannedRecords::NameIn(const char* texts, std::size_t i, SecretBytes* name) const {
  Compose(texts, NameParts(records_[i]), fallback_.str(), UserNameIn(texts, i), name);
}

void PlannedRecords::CopyTo(SecretRecords* records) const {
  records->Clear();
  records->Reserve(records_.size());
  // One buffer serves every record, since Compose empties it before each name.
  SecretBytes name;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    NameOf(i, &name);
    const std::string_view userName = UserName(i), password = Password(i);
    records->Add(name.data(), name.size(), userName.data(), userName.size(), password.data(), password.size());
  }
}

void PlannedRecords::Clear() {
  texts_.Clear();
  fallback_.Clear();
  records_.clear();
}

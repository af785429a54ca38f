#include "store/csv_import.h"

#include "store/csv_text.h"
#include "store/record_index.h"
#include "store/record_text_rules.h"

#include <cstdint>
#include <functional>
#include <string>

namespace {

const std::vector<std::string> kColumnNames[kCsvColumnKinds] = {
    {"name", "title", "account"},
    {"url", "login_uri", "hostname", "web site", "website", "uri", "login_url", "origin"},
    {"username", "login_username", "login name", "user name", "login", "user", "email", "e-mail"},
    {"password", "login_password"},
    {"note", "notes", "comments", "comment", "extra", "fields"},
    {"totp", "login_totp", "otpauth", "otp", "otpsecret", "otp secret", "one-time password"},
};

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The first header field that bears one of the column's names, -1 when none.
int FindColumn(const std::vector<std::string>& header, CsvColumn column) {
  for (const std::string& name : CsvColumnNames(column)) {
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (header[i] == name) return static_cast<int>(i);
    }
  }
  return -1;
}

std::string_view FieldOf(const CsvTable& table, std::size_t row, int column) {
  return column < 0 ? std::string_view() : table.Field(row, static_cast<std::size_t>(column));
}

// " (text)"
void AppendInParentheses(std::string_view text, SecretBytes* out) {
  out->Append(" (", 2);
  out->Append(text.data(), text.size());
  out->Append(')');
}

// Whether rest is " (n)", n a number from 2 on.
bool IsNumberSuffix(std::string_view rest) {
  if (rest.size() < 4 || rest.substr(0, 2) != " (" || rest.back() != ')') return false;
  const std::string_view digits = rest.substr(2, rest.size() - 3);
  if (digits[0] == '0') return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  return digits != "1";
}

// Whether name is base, or a name that MakeUnique makes of base for user.
bool IsNameOf(std::string_view name, std::string_view base, std::string_view user) {
  if (name.substr(0, base.size()) != base) return false;
  std::string_view rest = name.substr(base.size());
  if (rest.empty()) return true;
  if (!user.empty() && rest.size() >= user.size() + 3 && rest.substr(0, 2) == " (" &&
      rest.substr(2, user.size()) == user && rest[user.size() + 2] == ')') {
    rest.remove_prefix(user.size() + 3);
    if (rest.empty()) return true;
  }
  return IsNumberSuffix(rest);
}

// The longest start of text (whole characters) that with suffixUnits more
// UTF-16 code units keeps within a cell.
std::string_view CutToFit(std::string_view text, std::size_t suffixUnits) {
  while (!text.empty() && Utf16Length(text.data(), text.size()) + suffixUnits > kMaxRecordTextUnits) {
    std::size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text = text.substr(0, end);
  }
  return text;
}

// A name that no record bears yet (taken(text) tells whether one does):
// base, else base with the user name after it, else with a number after
// that (2, 3, ...), within a cell's length. Into parts (its base left to
// the caller) and, put together, name.
template <typename Taken>
void MakeUnique(std::string_view base, std::string_view user, Taken taken, PlannedRecords::Name* parts,
                SecretBytes* name) {
  *parts = PlannedRecords::Name();
  name->Clear();
  name->Append(base.data(), base.size());
  if (!taken(name->str())) return;
  SecretBytes stem;  // what the number follows
  stem.Append(base.data(), base.size());
  if (!user.empty()) {
    AppendInParentheses(user, &stem);
    if (FitsRecordCell(stem.str())) {
      parts->withUser = true;
      if (!taken(stem.str())) {
        *name = std::move(stem);
        return;
      }
    } else {
      stem.Clear();
      stem.Append(base.data(), base.size());
    }
  }
  for (unsigned long n = 2;; ++n) {
    const std::string number = std::to_string(n);
    const std::string_view head = CutToFit(stem.str(), number.size() + 3);
    name->Clear();
    name->Append(head.data(), head.size());
    AppendInParentheses(number, name);
    if (!taken(name->str())) {
      parts->cut = static_cast<std::uint32_t>(head.size());
      parts->number = static_cast<std::uint32_t>(n);
      return;
    }
  }
}

std::size_t HashOf(std::string_view text) { return std::hash<std::string_view>()(text); }
std::size_t HashOf(std::string_view userName, std::string_view password) {
  return HashOf(userName) * 31 + HashOf(password);
}

// Where the shaped texts of the records added go: written over the fields
// they were shaped from (a shaped text is never longer), in a table whose
// buffer the plan takes over afterwards; else appended to a buffer of the
// plan's own.
class ShapedTexts {
 public:
  ShapedTexts(CsvTable* inPlace, SecretBytes* own) : inPlace_(inPlace), own_(own) {}
  const char* data() const { return inPlace_ != nullptr ? inPlace_->TextData() : own_->data(); }
  // Keeps shaped, made from the field source, and tells where it stands.
  PlannedRecords::Span Put(std::string_view source, const SecretBytes& shaped) {
    if (shaped.empty()) return PlannedRecords::Span();
    std::size_t at = 0;
    if (inPlace_ != nullptr) {
      at = inPlace_->OffsetOf(source);
      inPlace_->Overwrite(at, shaped.data(), shaped.size());
    } else {
      at = own_->size();
      own_->Append(shaped.data(), shaped.size());
    }
    return PlannedRecords::Span{static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(shaped.size())};
  }

 private:
  CsvTable* inPlace_;
  SecretBytes* own_;
};

// Whether text is a web address written as one: "scheme://...".
bool IsWebAddress(std::string_view text) {
  const std::size_t scheme = text.find("://");
  if (scheme == std::string_view::npos || scheme == 0) return false;
  for (std::size_t i = 0; i < scheme; ++i) {
    const char c = text[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return false;
  }
  return true;
}

}  // namespace

const std::vector<std::string>& CsvColumnNames(CsvColumn column) { return kColumnNames[static_cast<int>(column)]; }

std::string CsvColumnNameList(CsvColumn column) {
  std::string list;
  for (const std::string& name : CsvColumnNames(column)) list += (list.empty() ? "" : ", ") + name;
  return list;
}

std::string_view UrlHost(std::string_view url) {
  std::string_view rest = TrimWhiteSpace(url);
  const std::size_t scheme = rest.find("://");
  if (scheme != std::string_view::npos) rest.remove_prefix(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#\\"));
  const std::size_t at = rest.rfind('@');
  if (at != std::string_view::npos) rest.remove_prefix(at + 1);
  if (!rest.empty() && rest[0] == '[') {  // an IPv6 address: up to its bracket
    const std::size_t close = rest.find(']');
    return close == std::string_view::npos ? rest : rest.substr(0, close + 1);
  }
  rest = rest.substr(0, rest.find(':'));
  // A writer may end a host with a wide space: the host is the text without
  // it, as a typed name is trimmed. White space at its start or within it
  // makes it no URL ("https:// (name)" is a name, not a host).
  const std::string_view host = TrimWhiteSpace(rest);
  if (host.data() != rest.data() || HoldsWhiteSpace(host)) return std::string_view();
  return host;
}

CsvProblem FindCsvColumns(const CsvTable& table, CsvColumns* columns) {
  *columns = CsvColumns();
  if (table.RowCount() == 0) return CsvProblem{CsvError::kNoHeader, 0};
  std::vector<std::string> header;
  for (std::size_t i = 0; i < table.FieldCount(0); ++i) {
    // A byte-order mark that a writer put inside the first field's quotes,
    // or doubled, is no part of the column's name.
    std::string_view field = table.Field(0, i);
    while (field.substr(0, 3) == "\xEF\xBB\xBF") field.remove_prefix(3);
    header.push_back(LowerAscii(TrimWhiteSpace(field)));
  }
  columns->headerFields = header.size();
  columns->name = FindColumn(header, CsvColumn::kName);
  columns->url = FindColumn(header, CsvColumn::kUrl);
  columns->userName = FindColumn(header, CsvColumn::kUserName);
  columns->password = FindColumn(header, CsvColumn::kPassword);
  columns->oneTimePassword = FindColumn(header, CsvColumn::kOneTimePassword);
  for (std::size_t i = 0; i < header.size(); ++i) {
    for (const std::string& name : CsvColumnNames(CsvColumn::kNotes)) {
      if (header[i] == name) columns->notes.push_back(static_cast<int>(i));
    }
  }
  if (columns->userName < 0 || columns->password < 0) return CsvProblem{CsvError::kUnknownHeader, table.Line(0)};
  return CsvProblem{};
}

bool IsCsvHeaderless(const CsvTable& table) {
  CsvColumns c;
  FindCsvColumns(table, &c);
  return table.RowCount() > 0 && c.name < 0 && c.url < 0 && c.userName < 0 && c.password < 0 && c.oneTimePassword < 0 &&
         c.notes.empty();
}

namespace {

// Plans the rows of table. inPlace: the same table, its fields shaped in
// place; null: the texts kept are copied into the plan.
CsvProblem PlanRows(const CsvTable& table, CsvTable* inPlace, const std::vector<VaultRecord>& stored,
                    const std::string& fallbackName, CsvImportPlan* plan) {
  CsvColumns columns;
  const CsvProblem header = FindCsvColumns(table, &columns);
  if (!header.ok()) return header;

  const std::size_t rows = table.RowCount();
  PlannedRecords& add = plan->add;
  add.SetFallbackName(fallbackName);
  add.Reserve(rows);
  ShapedTexts texts(inPlace, add.MutableTexts());
  // Records by number: the stored ones first, then those added.
  RecordIndex names(stored.size() + rows), accounts(stored.size() + rows);
  SecretBytes other;  // an added record's name, put together to compare
  const auto nameOf = [&](std::uint32_t r) -> std::string_view {
    if (r < stored.size()) return stored[r].name;
    add.NameIn(texts.data(), r - stored.size(), &other);
    return other.str();
  };
  const auto userNameOf = [&](std::uint32_t r) -> std::string_view {
    return r < stored.size() ? std::string_view(stored[r].userName) : add.UserNameIn(texts.data(), r - stored.size());
  };
  const auto passwordOf = [&](std::uint32_t r) -> std::string_view {
    return r < stored.size() ? std::string_view(stored[r].password) : add.PasswordIn(texts.data(), r - stored.size());
  };
  const auto taken = [&](std::string_view name) {
    return names.Find(HashOf(name), [&](std::uint32_t r) { return nameOf(r) == name; });
  };
  for (std::uint32_t r = 0; r < stored.size(); ++r) {
    names.Add(HashOf(stored[r].name), r);
    accounts.Add(HashOf(stored[r].userName, stored[r].password), r);
  }

  // Each text is shaped as a typed one is before anything compares it, so
  // that the record of an export, or of a file imported before, is found.
  SecretBytes name, userName, password, unique;
  for (std::size_t row = 1; row < rows; ++row) {
    for (std::size_t i = columns.headerFields; i < table.FieldCount(row); ++i) {
      if (!table.Field(row, i).empty()) {
        *plan = CsvImportPlan();
        return CsvProblem{CsvError::kExtraField, table.Line(row)};
      }
    }
    ++plan->rows;
    const std::string_view userNameField = FieldOf(table, row, columns.userName);
    const std::string_view passwordField = FieldOf(table, row, columns.password);
    ShapeRecordText(kRecordUserNameField, RecordTextOrigin::kImported, userNameField, &userName);
    ShapeRecordText(kRecordPasswordField, RecordTextOrigin::kImported, passwordField, &password);
    if (userName.empty() && TrimWhiteSpace(password.str()).empty()) {
      ++plan->skippedEmpty;
      continue;
    }
    // The name, else the web address's host, else the fallback; a name that
    // is a web address becomes its host too.
    std::string_view nameField = FieldOf(table, row, columns.name);
    ShapeRecordText(kRecordNameField, RecordTextOrigin::kImported, nameField, &name);
    if (IsWebAddress(name.str()) && !UrlHost(name.str()).empty()) {
      const std::string host(UrlHost(name.str()));
      ShapeRecordText(kRecordNameField, RecordTextOrigin::kImported, host, &name);
    }
    const std::string_view url = TrimWhiteSpace(FieldOf(table, row, columns.url));
    const bool nameFromUrl = name.empty() && !UrlHost(url).empty();
    if (nameFromUrl) {
      ShapeRecordText(kRecordNameField, RecordTextOrigin::kImported, UrlHost(url), &name);
      nameField = url;
    }
    const bool fallback = name.empty();
    if (fallback) ShapeRecordText(kRecordNameField, RecordTextOrigin::kImported, fallbackName, &name);

    if (!FitsRecordCell(name.str()) || !FitsRecordCell(userName.str()) || !FitsRecordCell(password.str())) {
      ++plan->skippedTooLong;
      continue;
    }
    const std::size_t account = HashOf(userName.str(), password.str());
    const bool duplicate = accounts.Find(account, [&](std::uint32_t r) {
      return userNameOf(r) == userName.str() && passwordOf(r) == password.str() &&
             IsNameOf(nameOf(r), name.str(), userName.str());
    });
    if (duplicate) {
      ++plan->skippedDuplicate;
      continue;
    }
    PlannedRecords::Name parts;
    MakeUnique(name.str(), userName.str(), taken, &parts, &unique);
    if (unique.str() != name.str()) ++plan->renamed;

    bool notes = false;
    for (int column : columns.notes) notes = notes || !TrimWhiteSpace(FieldOf(table, row, column)).empty();
    if (notes) ++plan->droppedNotes;
    if (!url.empty() && !nameFromUrl) ++plan->droppedUrls;
    if (!TrimWhiteSpace(FieldOf(table, row, columns.oneTimePassword)).empty()) ++plan->droppedOneTimePasswords;

    // Last, for the fields of the row are not read again.
    parts.fallback = fallback;
    if (!fallback) parts.base = texts.Put(nameField, name);
    const PlannedRecords::Span userNameKept = texts.Put(userNameField, userName);
    const PlannedRecords::Span passwordKept = texts.Put(passwordField, password);
    const auto added = static_cast<std::uint32_t>(stored.size() + add.size());
    add.Add(parts, userNameKept, passwordKept);
    names.Add(HashOf(unique.str()), added);
    accounts.Add(account, added);
  }
  return CsvProblem{};
}

}  // namespace

CsvProblem PlanCsvImport(const CsvTable& table, const std::vector<VaultRecord>& stored, const std::string& fallbackName,
                         CsvImportPlan* plan) {
  *plan = CsvImportPlan();
  return PlanRows(table, nullptr, stored, fallbackName, plan);
}

CsvProblem PlanCsvImport(const SecretBytes& bytes, const std::vector<VaultRecord>& stored,
                         const std::string& fallbackName, CsvImportPlan* plan) {
  *plan = CsvImportPlan();
  SecretBytes text;
  CsvEncoding encoding = CsvEncoding::kUtf8;
  const CsvProblem decoded = DecodeCsvText(bytes.data(), bytes.size(), &text, &encoding);
  if (!decoded.ok()) return decoded;
  CsvTable table;
  const CsvProblem parsed = ParseCsv(&text, &table);  // parsed in place: no second copy
  if (!parsed.ok()) return parsed;
  // The shaped texts are written over the table's, which the plan keeps.
  const CsvProblem planned = PlanRows(table, &table, stored, fallbackName, plan);
  if (planned.ok()) plan->add.SetTexts(table.TakeText());
  plan->encoding = encoding;
  return planned;
}

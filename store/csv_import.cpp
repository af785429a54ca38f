#include "store/csv_import.h"

#include "store/csv_text.h"
#include "store/record_text_rules.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>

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

// A user name and password, as a record's account: the duplicate check
// looks for a stored record of the same account under the same name, or
// under a name an import made unique from it.
struct AccountKey {
  std::string_view userName, password;
  bool operator==(const AccountKey& o) const { return userName == o.userName && password == o.password; }
};

struct AccountKeyHash {
  std::size_t operator()(const AccountKey& k) const {
    const std::hash<std::string_view> h;
    return h(k.userName) * 31 + h(k.password);
  }
};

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

// A name that no record bears yet: base, else base with the user name after
// it, else with a number after that (2, 3, ...). Within a cell's length.
void MakeUnique(std::string_view base, std::string_view user, const std::unordered_set<std::string_view>& taken,
                SecretBytes* name) {
  name->Clear();
  name->Append(base.data(), base.size());
  if (taken.count(name->str()) == 0) return;
  SecretBytes stem;  // what the number follows
  stem.Append(base.data(), base.size());
  if (!user.empty()) {
    AppendInParentheses(user, &stem);
    if (FitsRecordCell(stem.str())) {
      if (taken.count(stem.str()) == 0) {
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
    if (taken.count(name->str()) == 0) return;
  }
}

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
  // Shaped as a typed name is (a host that a writer ended with a wide space
  // is the host without it); white space within it makes it no URL.
  rest = TrimWhiteSpace(rest);
  return HoldsWhiteSpace(rest) ? std::string_view() : rest;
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

CsvProblem PlanCsvImport(const CsvTable& table, const std::vector<VaultRecord>& stored, const std::string& fallbackName,
                         CsvImportPlan* plan) {
  *plan = CsvImportPlan();
  CsvColumns columns;
  const CsvProblem header = FindCsvColumns(table, &columns);
  if (!header.ok()) return header;

  const std::size_t rows = table.RowCount();
  // The added records never move: the views below point into them.
  plan->add.Reserve(rows);
  std::unordered_set<std::string_view> names;
  std::unordered_multimap<AccountKey, std::string_view, AccountKeyHash> accounts;
  names.reserve(stored.size() + rows);
  accounts.reserve(stored.size() + rows);
  for (const VaultRecord& r : stored) {
    names.insert(r.name);
    accounts.emplace(AccountKey{r.userName, r.password}, r.name);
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
    ShapeRecordText(kRecordUserNameField, RecordTextOrigin::kImported, FieldOf(table, row, columns.userName),
                    &userName);
    ShapeRecordText(kRecordPasswordField, RecordTextOrigin::kImported, FieldOf(table, row, columns.password),
                    &password);
    if (userName.empty() && TrimWhiteSpace(password.str()).empty()) {
      ++plan->skippedEmpty;
      continue;
    }
    // The name, else the web address's host, else the fallback; a name that
    // is a web address becomes its host too.
    ShapeRecordText(kRecordNameField, RecordTextOrigin::kImported, FieldOf(table, row, columns.name), &name);
    if (IsWebAddress(name.str()) && !UrlHost(name.str()).empty()) {
      const std::string host(UrlHost(name.str()));
      ShapeRecordText(kRecordNameField, RecordTextOrigin::kImported, host, &name);
    }
    const std::string_view url = TrimWhiteSpace(FieldOf(table, row, columns.url));
    const bool nameFromUrl = name.empty() && !UrlHost(url).empty();
    if (nameFromUrl) ShapeRecordText(kRecordNameField, RecordTextOrigin::kImported, UrlHost(url), &name);
    if (name.empty()) ShapeRecordText(kRecordNameField, RecordTextOrigin::kImported, fallbackName, &name);

    if (!FitsRecordCell(name.str()) || !FitsRecordCell(userName.str()) || !FitsRecordCell(password.str())) {
      ++plan->skippedTooLong;
      continue;
    }
    bool duplicate = false;
    const auto same = accounts.equal_range(AccountKey{userName.str(), password.str()});
    for (auto it = same.first; !duplicate && it != same.second; ++it) {
      duplicate = IsNameOf(it->second, name.str(), userName.str());
    }
    if (duplicate) {
      ++plan->skippedDuplicate;
      continue;
    }
    MakeUnique(name.str(), userName.str(), names, &unique);
    if (unique.str() != name.str()) ++plan->renamed;
    const VaultRecord& added =
        plan->add.Add(unique.data(), unique.size(), userName.data(), userName.size(), password.data(), password.size());
    names.insert(added.name);
    accounts.emplace(AccountKey{added.userName, added.password}, added.name);

    bool notes = false;
    for (int column : columns.notes) notes = notes || !TrimWhiteSpace(FieldOf(table, row, column)).empty();
    if (notes) ++plan->droppedNotes;
    if (!url.empty() && !nameFromUrl) ++plan->droppedUrls;
    if (!TrimWhiteSpace(FieldOf(table, row, columns.oneTimePassword)).empty()) ++plan->droppedOneTimePasswords;
  }
  return CsvProblem{};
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
  const CsvProblem planned = PlanCsvImport(table, stored, fallbackName, plan);
  plan->encoding = encoding;
  return planned;
}

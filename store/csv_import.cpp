#include "store/csv_import.h"

#include "store/csv_text.h"

#include <functional>
#include <unordered_set>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

const std::vector<std::string> kColumnNames[kCsvColumnKinds] = {
    {"name", "title", "account"},
    {"url", "login_uri", "hostname", "web site", "website", "uri", "login_url", "origin"},
    {"username", "login_username", "login name", "user name", "login", "user", "email", "e-mail"},
    {"password", "login_password"},
    {"note", "notes", "comments", "comment", "extra", "fields"},
    {"totp", "login_totp", "otpauth", "otp", "otpsecret", "otp secret", "one-time password"},
};

// A character above U+00FF that the windows' trimming takes for white space.
bool IsWideSpace(unsigned long c) {
#ifdef _WIN32
  if (c > 0xFFFF) return false;
  const wchar_t unit = static_cast<wchar_t>(c);
  WORD type = 0;
  return ::GetStringTypeW(CT_CTYPE1, &unit, 1, &type) && (type & C1_SPACE) != 0;
#else
  return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
#endif
}

// The character that begins at text[i] (well-formed UTF-8) and its size.
unsigned long CharAt(std::string_view text, std::size_t i, std::size_t* size) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  if (i + n > text.size()) n = text.size() - i;
  unsigned long code = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < n; ++k) code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  *size = n;
  return code;
}

bool IsWhiteSpace(unsigned long c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20 || (c > 0xFF && IsWideSpace(c)); }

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

// Each line break (CR, LF or CR LF) one space, as a paste into a name or
// user name becomes.
void LineBreaksToSpaces(std::string_view text, SecretBytes* out) {
  out->Clear();
  out->Reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    out->Append(c == '\r' || c == '\n' ? ' ' : c);
  }
}

// Three texts compared as a record is: all of them, byte for byte.
struct RecordKey {
  std::string_view name, userName, password;
  bool operator==(const RecordKey& o) const {
    return name == o.name && userName == o.userName && password == o.password;
  }
};

struct RecordKeyHash {
  std::size_t operator()(const RecordKey& k) const {
    const std::hash<std::string_view> h;
    return (h(k.name) * 31 + h(k.userName)) * 31 + h(k.password);
  }
};

RecordKey KeyOf(const VaultRecord& r) { return RecordKey{r.name, r.userName, r.password}; }

}  // namespace

const std::vector<std::string>& CsvColumnNames(CsvColumn column) { return kColumnNames[static_cast<int>(column)]; }

std::string CsvColumnNameList(CsvColumn column) {
  std::string list;
  for (const std::string& name : CsvColumnNames(column)) list += (list.empty() ? "" : ", ") + name;
  return list;
}

std::string_view TrimWhiteSpace(std::string_view text) {
  std::size_t first = 0;
  std::size_t size = 0;
  while (first < text.size() && IsWhiteSpace(CharAt(text, first, &size))) first += size;
  std::size_t end = text.size();
  while (end > first) {
    std::size_t start = end - 1;  // back to the first byte of the last character
    while (start > first && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    if (!IsWhiteSpace(CharAt(text, start, &size))) break;
    end = start;
  }
  return text.substr(first, end - first);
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
  // A host has no white space (the wide spaces among it): such a text is no URL.
  std::size_t size = 0;
  for (std::size_t i = 0; i < rest.size(); i += size) {
    const unsigned long c = CharAt(rest, i, &size);
    if (c <= ' ' || IsWhiteSpace(c)) return std::string_view();
  }
  return rest;
}

CsvProblem FindCsvColumns(const CsvTable& table, CsvColumns* columns) {
  *columns = CsvColumns();
  if (table.RowCount() == 0) return CsvProblem{CsvError::kNoHeader, 0};
  std::vector<std::string> header;
  for (std::size_t i = 0; i < table.FieldCount(0); ++i) header.push_back(LowerAscii(TrimWhiteSpace(table.Field(0, i))));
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

CsvProblem PlanCsvImport(const CsvTable& table, const std::vector<VaultRecord>& stored, const std::string& fallbackName,
                         CsvImportPlan* plan) {
  *plan = CsvImportPlan();
  CsvColumns columns;
  const CsvProblem header = FindCsvColumns(table, &columns);
  if (!header.ok()) return header;

  const std::size_t rows = table.RowCount();
  // The added records never move: the keys below point into them.
  plan->add.Reserve(rows);
  std::unordered_set<RecordKey, RecordKeyHash> known;
  known.reserve(stored.size() + rows);
  for (const VaultRecord& r : stored) known.insert(KeyOf(r));

  SecretBytes name, userName;
  for (std::size_t row = 1; row < rows; ++row) {
    for (std::size_t i = columns.headerFields; i < table.FieldCount(row); ++i) {
      if (!table.Field(row, i).empty()) {
        *plan = CsvImportPlan();
        return CsvProblem{CsvError::kExtraField, table.Line(row)};
      }
    }
    ++plan->rows;
    LineBreaksToSpaces(FieldOf(table, row, columns.userName), &userName);
    const std::string_view password = FieldOf(table, row, columns.password);
    if (TrimWhiteSpace(userName.str()).empty() && TrimWhiteSpace(password).empty()) {
      ++plan->skippedEmpty;
      continue;
    }
    LineBreaksToSpaces(FieldOf(table, row, columns.name), &name);
    std::string_view recordName = TrimWhiteSpace(name.str());
    const std::string_view url = TrimWhiteSpace(FieldOf(table, row, columns.url));
    const std::string_view host = UrlHost(url);
    const bool nameFromUrl = recordName.empty() && !host.empty();
    if (nameFromUrl) recordName = host;
    if (recordName.empty()) recordName = fallbackName;

    if (Utf16Length(recordName.data(), recordName.size()) > kMaxCsvCellUnits ||
        Utf16Length(userName.data(), userName.size()) > kMaxCsvCellUnits ||
        Utf16Length(password.data(), password.size()) > kMaxCsvCellUnits) {
      ++plan->skippedTooLong;
      continue;
    }
    if (known.count(RecordKey{recordName, userName.str(), password}) > 0) {
      ++plan->skippedDuplicate;
      continue;
    }
    known.insert(KeyOf(plan->add.Add(recordName.data(), recordName.size(), userName.data(), userName.size(),
                                     password.data(), password.size())));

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
  if (!DecodeCsvBytes(bytes.data(), bytes.size(), &text)) return CsvProblem{CsvError::kNotText, 0};
  CsvTable table;
  const CsvProblem parsed = ParseCsv(&text, &table);  // parsed in place: no second copy
  if (!parsed.ok()) return parsed;
  return PlanCsvImport(table, stored, fallbackName, plan);
}

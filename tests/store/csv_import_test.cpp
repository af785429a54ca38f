// The import's plan: the columns of each keeper's header, the records a
// file adds and why the others are skipped, broken files, and an export
// that imports back into the same records.
#include "store/csv_import.h"
#include "store/csv_export.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// Passed to the planner as the name for rows that give neither a name nor a URL with a host. It is
// a constant here, so the expected names can be written out, suffixes included.
const std::string kFallback = "随机的密码名称1700000000";

// The three texts of a record without its id, so planned records compare with literals written in
// a test. The fields run name, user, password, while many of the files below put the columns in
// another order.
struct Rec {
  std::string name, user, password;
  bool operator==(const Rec& o) const { return std::tie(name, user, password) == std::tie(o.name, o.user, o.password); }
};

// GoogleTest prints a Rec through this when a comparison fails. It has to stay in the namespace of
// Rec, where argument-dependent lookup finds it; otherwise the failure message would show raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Rec& r) {
  return out << "{" << r.name << " | " << r.user << " | " << r.password << "}";
}

// Copies into ordinary strings and keeps the order, so comparing two results also checks that
// records are planned in the order of their rows.
std::vector<Rec> RecsOf(const SecretRecords& records) {
  std::vector<Rec> recs;
  for (const VaultRecord& r : records.records()) recs.push_back(Rec{r.name, r.userName, r.password});
  return recs;
}

// Planned records are read through CopyTo, the same way out that the tests below use to build a
// vault from a plan.
std::vector<Rec> RecsOf(const PlannedRecords& planned) {
  SecretRecords records;
  planned.CopyTo(&records);
  return RecsOf(records);
}

// The id is 0 for all of them, so no test built on this can depend on ids to tell stored records
// apart.
std::vector<VaultRecord> Stored(const std::vector<Rec>& recs) {
  std::vector<VaultRecord> stored;
  for (const Rec& r : recs) stored.push_back(VaultRecord{0, r.name, r.user, r.password});
  return stored;
}

// Appends by length and not up to a terminator, so a NUL inside the text reaches the parser. The
// NotText case depends on this.
SecretBytes BytesOf(const std::string& text) {
  SecretBytes bytes;
  bytes.Append(text.data(), text.size());
  return bytes;
}

// The bytes and the stored records are temporaries that are gone once this returns. The callers
// read the plan afterwards, so a plan must not point into anything that dies with them.
CsvProblem Plan(const std::string& text, const std::vector<Rec>& stored, CsvImportPlan* plan) {
  return PlanCsvImport(BytesOf(text), Stored(stored), kFallback, plan);
}

// Counts of the plan beside its records: rows, empty, duplicate, too long,
// notes, URLs, one-time passwords.
using Counts = std::vector<int>;
// The order here must match the order of the literals in the cases, since a mismatch would compile
// and compare the wrong numbers. The number of renamed records is left out; tests that care about
// it look at plan.renamed themselves.
Counts CountsOf(const CsvImportPlan& p) {
  return {p.rows,         p.skippedEmpty, p.skippedDuplicate,       p.skippedTooLong,
          p.droppedNotes, p.droppedUrls,  p.droppedOneTimePasswords};
}

// One header layout with the records and counts it must give. The name becomes the suffix of the
// test's name, so it must be unique within the suite and hold only letters and digits.
struct HeaderCase {
  const char* name;
  std::string file;
  std::vector<Rec> records;
  Counts counts;
};

// Makes GoogleTest show a case by its short name instead of dumping the object's bytes.
void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }

class HeaderKindTest : public ::testing::TestWithParam<HeaderCase> {};

// Plans against an empty store, so a name can be taken, or a row be a duplicate, only through an
// earlier row of the same file.
TEST_P(HeaderKindTest, FindsTheColumnsAndTheRecords) {
  const HeaderCase& c = GetParam();
  CsvImportPlan plan;
  const CsvProblem problem = Plan(c.file, {}, &plan);
  ASSERT_TRUE(problem.ok()) << static_cast<int>(problem.error);
  EXPECT_EQ(c.records, RecsOf(plan.add));
  EXPECT_EQ(c.counts, CountsOf(plan));
}

// A row with neither user name nor password counts as empty even if it has a name, and its note is
// not counted. In Bitwarden the second row is skipped that way, so the one note counted is the
// first row's "pin: 1234" from the fields column. A URL counts as dropped unless it supplied the
// name: of the two Chrome rows the first has its own name and drops its URL, while the second is
// named mail.example.com after its URL, which leaves a count of 1.
INSTANTIATE_TEST_SUITE_P(
    Keepers, HeaderKindTest,
    ::testing::Values(
        // Chrome, Edge, and this program's own export.
        HeaderCase{"Chrome",
                   "name,url,username,password,note\r\n"
                   "example.com,https://example.com/login,alice,pw1,\r\n"
                   ",https://mail.example.com:8443/x,bob,pw2,a note\r\n",
                   {{"example.com", "alice", "pw1"}, {"mail.example.com", "bob", "pw2"}},
                   {2, 0, 0, 0, 1, 1, 0}},
        HeaderCase{"Firefox",
                   "\"url\",\"username\",\"password\",\"httpRealm\",\"formActionOrigin\",\"guid\",\"timeCreated\","
                   "\"timeLastUsed\",\"timePasswordChanged\"\n"
                   "\"https://accounts.example.org\",\"carol\",\"pw3\",,\"https://accounts.example.org\",\"{1-2}\","
                   "\"1700000000000\",\"1700000000000\",\"1700000000000\"\n",
                   {{"accounts.example.org", "carol", "pw3"}},
                   {1, 0, 0, 0, 0, 0, 0}},
        HeaderCase{"FirefoxHostname",
                   "hostname,username,password\nhttp://old.example.net,dave,pw4\n",
                   {{"old.example.net", "dave", "pw4"}},
                   {1, 0, 0, 0, 0, 0, 0}},
        HeaderCase{"KeePassXC",
                   "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\",\"Last "
                   "Modified\",\"Created\"\n"
                   "\"Root\",\"银行\",\"erin\",\"pw5\",\"https://bank.example.cn\",\"two\nlines\","
                   "\"otpauth://totp/x?secret=ABC\",\"0\",\"2024-01-01T00:00:00Z\",\"2024-01-01T00:00:00Z\"\n",
                   {{"银行", "erin", "pw5"}},
                   {1, 0, 0, 0, 1, 1, 1}},
        HeaderCase{"KeePass1",
                   "\"Account\",\"Login Name\",\"Password\",\"Web Site\",\"Comments\"\r\n"
                   "\"Mail\",\"frank\",\"pw6\",\"\",\"\"\r\n",
                   {{"Mail", "frank", "pw6"}},
                   {1, 0, 0, 0, 0, 0, 0}},
        HeaderCase{"Bitwarden",
                   "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,"
                   "login_totp\n"
                   "Work,1,login,Git,,\"pin: 1234\",0,https://git.example.com,grace,pw7,JBSWY3DP\n"
                   ",,note,Secret note,some text,,0,,,,\n",
                   {{"Git", "grace", "pw7"}},
                   {2, 1, 0, 0, 1, 1, 1}},
        HeaderCase{"LastPass",
                   "url,username,password,totp,extra,name,grouping,fav\r\n"
                   "http://sn,,,,\"NoteType:Credit Card\r\nNumber:1\",My card,,0\r\n"
                   "https://shop.example.com,heidi,pw8,,,Shop,Shopping,0\r\n",
                   {{"Shop", "heidi", "pw8"}},
                   {2, 1, 0, 0, 0, 1, 0}},
        HeaderCase{"OnePassword",
                   "Title,Url,Username,Password,OTPAuth,Favorite,Archived,Tags,Notes\n"
                   "Docs,https://docs.example.com,ivan,pw9,otpauth://totp/d?secret=X,false,false,,\n",
                   {{"Docs", "ivan", "pw9"}},
                   {1, 0, 0, 0, 0, 1, 1}},
        HeaderCase{"DashlaneCurrent",
                   "username,username2,username3,title,password,note,url,category,otpSecret\n"
                   "jo@example.com,,,Shop,pw10,,https://shop.example.com,Shopping,\n"
                   "kim,,,,pw11,a note,https://news.ycombinator.com/,,JBSWY3DP\n",
                   {{"Shop", "jo@example.com", "pw10"}, {"news.ycombinator.com", "kim", "pw11"}},
                   {2, 0, 0, 0, 1, 1, 1}},
        HeaderCase{"NordPass",
                   "name,url,additional_urls,username,password,note,cardholdername,cardnumber,cvc,pin,expirydate,"
                   "zipcode,folder,full_name,phone_number,email,address1,address2,city,country,state,type,"
                   "custom_fields\n"
                   "Mail,https://mail.example.com,,lee,pw12,,,,,,,,,,,lee@example.com,,,,,,password,\n"
                   "Card,,,,,,Lee,4111,123,,12/30,,,,,,,,,,,credit_card,\n",
                   {{"Mail", "lee", "pw12"}},
                   {2, 1, 0, 0, 0, 1, 0}},
        // A mark inside the header's quotes, or a doubled one, is no part of a name.
        HeaderCase{"MarkInsideTheQuotes",
                   "\"\xEF\xBB\xBFname\",\"username\",\"password\"\n"
                   "n,u,p\n",
                   {{"n", "u", "p"}},
                   {1, 0, 0, 0, 0, 0, 0}},
        HeaderCase{"DoubledMark",
                   "\xEF\xBB\xBF\xEF\xBB\xBFusername,password,name\nu,p,n\n",
                   {{"n", "u", "p"}},
                   {1, 0, 0, 0, 0, 0, 0}},
        HeaderCase{"Gb18030Mark",
                   "\x84\x31\x95\x33username,password,name\n\xd5\xc5\xc8\xfd,p,n\n",
                   {{"n", "张三", "p"}},
                   {1, 0, 0, 0, 0, 0, 0}},
        HeaderCase{"AnyCaseOrderAndSpaces",
                   " PASSWORD ,\tUser Name,Name\r\nx,y,z\r\n",
                   {{"z", "y", "x"}},
                   {1, 0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The line is counted from 1 in the file as it stands, empty lines and line breaks inside quotes
// included. It is 0 where the problem is reported for the file as a whole, as for an empty file or
// one that is not text.
struct RefusedCase {
  const char* name;
  std::string file;
  CsvError error;
  int line;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedFileTest : public ::testing::TestWithParam<RefusedCase> {};

// The plan must come back empty after a refusal, even when good rows stand before the bad one, so
// that a caller can never store half a file.
TEST_P(RefusedFileTest, NamesTheReasonAndTheLineAndPlansNothing) {
  const RefusedCase& c = GetParam();
  CsvImportPlan plan;
  const CsvProblem problem = Plan(c.file, {}, &plan);
  EXPECT_EQ(c.error, problem.error);
  EXPECT_EQ(c.line, problem.line);
  EXPECT_EQ(0u, plan.add.size());
  // The parentheses matter: Counts(7, 0) is seven zeros, while Counts{7, 0} would be the two
  // numbers 7 and 0.
  EXPECT_EQ(Counts(7, 0), CountsOf(plan));
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFileTest,
    ::testing::Values(
        RefusedCase{"NoUserNameColumn", "name,url,password\r\na,b,c\r\n", CsvError::kUnknownHeader, 1},
        RefusedCase{"NoPasswordColumn", "title,username,secret\r\na,b,c\r\n", CsvError::kUnknownHeader, 1},
        RefusedCase{"HeaderBelowEmptyLines", "\r\n\r\nfoo,bar\r\n", CsvError::kUnknownHeader, 3},
        RefusedCase{"Empty", "", CsvError::kNoHeader, 0},
        RefusedCase{"Utf8WithALatin1Byte", "name,username,password\r\n邮箱,张三,密码abc123\r\n\"a\",b,p\xe4ss\r\n",
                    CsvError::kBrokenUtf8, 3},
        RefusedCase{"NotText", std::string("name,username,password\r\na,\0,c", 29), CsvError::kNotText, 0},
        RefusedCase{"UnclosedQuote", "name,username,password\r\na,b,c\r\n\"d,e\r\n", CsvError::kUnclosedQuote, 3},
        RefusedCase{"ExtraField", "name,username,password\r\n\"a\r\nb\",c,d\r\ne,f,g,,h\r\n", CsvError::kExtraField, 4},
        RefusedCase{"ExtraFieldOfASpace", "name,username,password\r\ne,f,g, \r\n", CsvError::kExtraField, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvColumnsTest, AMissingColumnIsNamedAndItsNamesListed) {
  CsvTable table;
  const std::string text = "name,password\r\n";
  ASSERT_TRUE(ParseCsv(text.data(), text.size(), &table).ok());
  CsvColumns columns;
  // The search fills in what it found even when it fails: password is column 1, the missing user
  // name is -1. That is what lets a message say which column is missing.
  EXPECT_EQ(CsvError::kUnknownHeader, FindCsvColumns(table, &columns).error);
  EXPECT_EQ(-1, columns.userName);
  EXPECT_EQ(1, columns.password);
  // A result of 0 from find means the list begins with these names; more may follow. The password
  // list below is compared whole.
  EXPECT_EQ(0u, CsvColumnNameList(CsvColumn::kUserName).find("username, login_username, login name"));
  EXPECT_EQ("password, login_password", CsvColumnNameList(CsvColumn::kPassword));
}

// Every reason to skip a row, in one file against one stored record.
TEST(ImportPlanTest, SkipsAndCountsEachKindOfRow) {
  // One character over the limit of 1,000, so the row must be refused and not shortened.
  const std::string longName(1001, 'n');
  // This is 3,000 bytes of UTF-8 and is still taken, so the limit is not measured in bytes.
  std::string fullUser;
  for (int i = 0; i < 1000; ++i) fullUser += "竹";  // 1,000 code units: still taken
  // Each of these characters takes two UTF-16 code units. There are 501 of them, well under 1,000
  // characters, yet 1,002 units are too long. Together with the user name above this pins the
  // limit to code units.
  std::string longPassword;
  for (int i = 0; i < 501; ++i) longPassword += "𠀀";  // 1,002 code units
  const std::string file =
      "name,url,username,password,note\r\n"
      "a,https://a.example,u1,p1,\r\n"       // added
      ",,,\r\n"                              // nothing at all
      "notes only,,,,some note\r\n"          // a note
      "  ,,  ,\t\r\n"                        // white space only
      "a,https://a.example,u1,p1,again\r\n"  // as an earlier row
      "stored,,su,sp,\r\n"                   // as a stored record
      "a,,u2,p1,\r\n"                        // the same name, another account: added
      + longName +
      ",,u,p,\r\n"  // too long a name
      "full,"
      "," +
      fullUser +
      ",p,\r\n"  // the longest user name taken
      "long,,u," +
      longPassword +
      ",\r\n"                                                // too long a password
      ",,u3,p3,\r\n"                                         // neither name nor URL: the fallback name
      ",not a url,u3b,p3,\r\n"                               // no host in it either
      "\" spaced \r\nname \",,\"u\r\n4\",\" p\r\n4 \",\r\n"  // line breaks and spaces
      "\xE3\x80\x80全角\xE3\x80\x80,,u5,p5,\r\n"             // ideographic spaces trimmed
      "x,,u6,p6,,,,\r\n"                                     // empty fields beyond the header
      "z,,u7\r\n"                                            // fewer fields: an empty password
      "z,,u7,,\r\n";                                         // the same as the row above
  CsvImportPlan plan;
  ASSERT_TRUE(Plan(file, {{"stored", "su", "sp"}}, &plan).ok());
  // The name " spaced \r\nname " loses its outer spaces and its line break becomes one space,
  // which next to the space already there gives two. The password of the same row keeps its spaces
  // and its break. The second row named "a" has another account, so it is added with its user name
  // behind the name.
  const std::vector<Rec> expected = {{"a", "u1", "p1"},
                                     {"a (u2)", "u2", "p1"},
                                     {"full", fullUser, "p"},
                                     {kFallback, "u3", "p3"},
                                     {kFallback + " (u3b)", "u3b", "p3"},
                                     {"spaced  name", "u 4", " p\r\n4 "},
                                     {"全角", "u5", "p5"},
                                     {"x", "u6", "p6"},
                                     {"z", "u7", ""}};
  // Nine added, 3 empty, 3 duplicate and 2 too long make up the 17 rows. The two notes stand on
  // skipped rows and are not counted. The two URLs are those of the first row and of "not a url",
  // which gave no name and so is dropped.
  EXPECT_EQ(expected, RecsOf(plan.add));
  // rows, empty, duplicate, too long, notes, URLs, one-time passwords
  EXPECT_EQ((Counts{17, 3, 3, 2, 0, 2, 0}), CountsOf(plan));
}

// The file holds rows whose stored name differs from the name in the file: ovh.com is taken, so
// its rows are stored as "ovh.com (jsdkyvbwjn)" and "ovh.com (other)", and the unnamed rows get
// suffixes too. Comparing bare names would add all of these again at each import.
TEST(ImportPlanTest, TheSameFileTwiceAddsNothingTheSecondTime) {
  const std::string file =
      "name,url,username,password,note\r\n"
      "a,,u1,p1,\r\n,https://b.example,u2,p2,\r\n,,u3,p3,\r\n"
      "ovh.com,https://ovh.com/,jsdkyvbwjn,pw,\r\novh.com,https://ovh.com/,other,pw,\r\n"
      ",,u4,p4,\r\n,,,p5,\r\n,,,p6,\r\n";
  CsvImportPlan first;
  ASSERT_TRUE(Plan(file, {{"ovh.com", "stored", "s"}}, &first).ok());
  ASSERT_EQ(8u, first.add.size());
  // The vault as it would stand after the first import: the record that was there, then the
  // planned ones under their final names.
  std::vector<VaultRecord> vault = Stored({{"ovh.com", "stored", "s"}});
  SecretRecords added;
  first.add.CopyTo(&added);
  vault.insert(vault.end(), added.records().begin(), added.records().end());
  CsvImportPlan second;
  // Uses the same fallback name as the first plan, so unnamed rows can be matched with the records
  // they became.
  ASSERT_TRUE(PlanCsvImport(BytesOf(file), vault, kFallback, &second).ok());
  EXPECT_EQ(0u, second.add.size());
  EXPECT_EQ(8, second.skippedDuplicate);
}

// Names are unique after an import: a taken name gets the user name after
// it, then a number; the automatic names of one import all differ.
TEST(ImportPlanTest, TakenNamesAreMadeUnique) {
  const std::string file =
      "name,url,username,password\r\n"
      "ovh.com,https://ovh.com/,jsdkyvbwjn,pw1\r\n"  // taken by the stored record
      "ovh.com,https://ovh.com/,other,pw2\r\n"       // taken by nobody: ovh.com (other)
      "ovh.com,,jsdkyvbwjn,pw3\r\n"                  // ovh.com (jsdkyvbwjn) taken by the first row
      "new,,,pw4\r\n"
      "new,,,pw5\r\n"  // no user name: a number
      ",,u,p6\r\n"
      ",,v,p7\r\n"
      ",,,p8\r\n"
      ",,,p9\r\n";
  CsvImportPlan plan;
  ASSERT_TRUE(Plan(file, {{"ovh.com", "stored", "s"}}, &plan).ok());
  // The third row wants "ovh.com (jsdkyvbwjn)", which the first row already has, so a number
  // follows the user name. Numbers start at 2. With no user name the number comes directly after
  // the name, and it is the first free one, not a count of rows: the eighth row gets (2) although
  // two fallback names are in use, because the other one ends in (v).
  const std::vector<Rec> expected = {{"ovh.com (jsdkyvbwjn)", "jsdkyvbwjn", "pw1"},
                                     {"ovh.com (other)", "other", "pw2"},
                                     {"ovh.com (jsdkyvbwjn) (2)", "jsdkyvbwjn", "pw3"},
                                     {"new", "", "pw4"},
                                     {"new (2)", "", "pw5"},
                                     {kFallback, "u", "p6"},
                                     {kFallback + " (v)", "v", "p7"},
                                     {kFallback + " (2)", "", "p8"},
                                     {kFallback + " (3)", "", "p9"}};
  EXPECT_EQ(expected, RecsOf(plan.add));
  // Nine rows are added and two keep their name: the first "new" and the first fallback. Being
  // given the fallback does not count as renamed.
  EXPECT_EQ(7, plan.renamed);
}

// Planned from the bytes, the texts of the records added are shaped over
// the file's own; from a table parsed before, they are copied. Either way
// later rows are compared with the shaped texts: the same records.
TEST(ImportPlanTest, ATableParsedBeforePlansAsTheBytesDo) {
  // The first two rows differ as bytes but are both "two lines", "bob smith", "pw" once shaped, so
  // the second is a duplicate. The row ",,u,r" comes twice, and its repeat must match a record
  // already renamed to the fallback with (u). The row ",,u,q" is no duplicate of the a.example
  // record with the same user name and password, since its name differs.
  const std::string file =
      "name,url,username,password,note\r\n"
      "\" two\r\nlines \",,\"  bob\nsmith \",pw,\r\n"
      "two lines,,bob smith,pw,\r\n"
      " two lines ,, bob smith ,other,\r\n"
      ",https://a.example/x,u,p,\r\n"
      ",https://a.example/y,u,p,\r\n"
      ",https://a.example/z,u,q,\r\n"
      ",,u,q,\r\n,,u,r,\r\n,,u,s,\r\n,,u,r,\r\n"
      "https://b.example/,,u,p,\r\n";
  const std::vector<Rec> expected = {{"two lines", "bob smith", "pw"},
                                     {"two lines (bob smith)", "bob smith", "other"},
                                     {"a.example", "u", "p"},
                                     {"a.example (u)", "u", "q"},
                                     {kFallback, "u", "q"},
                                     {kFallback + " (u)", "u", "r"},
                                     {kFallback + " (u) (2)", "u", "s"},
                                     {"b.example", "u", "p"}};
  // BytesOf copies the file, so whatever this plan does to its bytes cannot change the text that
  // is parsed for the second plan.
  CsvImportPlan fromBytes;
  ASSERT_TRUE(Plan(file, {}, &fromBytes).ok());
  EXPECT_EQ(expected, RecsOf(fromBytes.add));
  CsvTable table;
  ASSERT_TRUE(ParseCsv(file.data(), file.size(), &table).ok());
  CsvImportPlan fromTable;
  ASSERT_TRUE(PlanCsvImport(table, {}, kFallback, &fromTable).ok());
  EXPECT_EQ(expected, RecsOf(fromTable.add));
  for (const CsvImportPlan* plan : {&fromBytes, &fromTable}) {
    // rows, empty, duplicate, too long, notes, URLs, one-time passwords
    EXPECT_EQ((Counts{11, 0, 3, 0, 0, 0, 0}), CountsOf(*plan));
    // The four are "two lines (bob smith)", "a.example (u)" and the fallback with (u) and with (u)
    // (2). Names taken from a host are not counted as renamed.
    EXPECT_EQ(4, plan->renamed);
  }
}

// A long name made unique still fits a cell.
TEST(ImportPlanTest, AUniqueNameKeepsWithinACell) {
  // Exactly the longest name allowed, and already stored, so any suffix would push it over the
  // limit.
  const std::string name(1000, 'n');
  CsvImportPlan plan;
  ASSERT_TRUE(Plan("name,username,password\n" + name + ",u,p\n", {{name, "x", "y"}}, &plan).ok());
  ASSERT_EQ(1u, plan.add.size());
  // The name is cut to 996 characters to make room for the four of " (2)". The user name is not
  // used here: " (u)" behind the full name would make 1,004, so the number takes its place.
  EXPECT_EQ(std::string(996, 'n') + " (2)", RecsOf(plan.add)[0].name);
}

// Every text is shaped as a typed one, the password excepted; names made
// of web addresses too.
TEST(ImportPlanTest, TextsAreShapedAsTypedOnesButPasswordsKept) {
  const std::string file =
      "name,url,username,password\r\n"
      "https://news.ycombinator.com/,,\"  u1 \",\"secret \"\r\n"
      ",\"http://[::1\r\n]/\",u2,\" p2\"\r\n"
      ",https://example.com\xE3\x80\x80/,u3,p3\r\n"
      "\"HTTPS://Mail.Example.com:8443/x\",,u4,p4\r\n"
      "not://,,u5,p5\r\n";
  CsvImportPlan plan;
  ASSERT_TRUE(Plan(file, {}, &plan).ok());
  const std::vector<Rec> expected = {{"news.ycombinator.com", "u1", "secret "},
                                     {"[::1 ]", "u2", " p2"},
                                     {"example.com", "u3", "p3"},
                                     {"Mail.Example.com", "u4", "p4"},
                                     {"not://", "u5", "p5"}};
  EXPECT_EQ(expected, RecsOf(plan.add));
}

TEST(ImportPlanTest, TellsTheEncodingItReadTheFileIn) {
  // The third file has no mark. Its bytes are not valid UTF-8, since 0xD5 must be followed by a
  // continuation byte and 0xC5 is none, and so it is read as GB18030.
  const std::pair<std::string, CsvEncoding> cases[] = {
      {"username,password\nu,p\n", CsvEncoding::kUtf8},
      {"\xEF\xBB\xBFusername,password\nu,p\n", CsvEncoding::kUtf8Bom},
      {"username,password\n\xd5\xc5\xc8\xfd,p\n", CsvEncoding::kGb18030},
  };
  for (const auto& [file, encoding] : cases) {
    CsvImportPlan plan;
    ASSERT_TRUE(Plan(file, {}, &plan).ok());
    EXPECT_EQ(encoding, plan.encoding) << file;
  }
  // The names shown leave out the byte order mark and the byte order, so several encodings can
  // share one name.
  EXPECT_STREQ("UTF-8", CsvEncodingName(CsvEncoding::kUtf8Bom));
  EXPECT_STREQ("UTF-16", CsvEncodingName(CsvEncoding::kUtf16Be));
  EXPECT_STREQ("GB18030", CsvEncodingName(CsvEncoding::kGb18030));
}

// Dashlane's older export has no header: its first line is a record.
TEST(CsvColumnsTest, AFirstLineThatNamesNoColumnIsNoHeader) {
  // One known column name is enough to make the first line a header. "title,login,secret"
  // therefore counts as a header that lacks columns, which calls for a different message than a
  // file without any header.
  const std::pair<std::string, bool> cases[] = {
      {"\"Shop\",\"https://shop.example.com\",\"jo\",\"pw\",\"\"\n", true},
      {"name,password\n", false},
      {"title,login,secret\n", false},
  };
  for (const auto& [text, headerless] : cases) {
    CsvTable table;
    ASSERT_TRUE(ParseCsv(text.data(), text.size(), &table).ok());
    EXPECT_EQ(headerless, IsCsvHeaderless(table)) << text;
  }
}

// An empty result means no host, and the planner then falls back to another name. A scheme is not
// needed, so plain "example.com:8080" gives its host, but text with white space inside does not.
// User details before the @ and the port are cut off, while the brackets of an IPv6 address stay
// and shield its colons from being read as the start of a port.
TEST(UrlHostTest, TakesTheHostOfEachKindOfUrl) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://user:pw@Host.example.com:8443/path?q#f", "Host.example.com"},
      {"example.com/x", "example.com"},
      // White space of any width within the host: none; at its end: trimmed.
      {"http://accounts\u3000example.org/", ""},
      {"bank\u3000example.cn", ""},
      {"https://example.com\u3000/", "example.com"},
      {"https:// (pw2)", ""},
      {"example.com", "example.com"},
      {"example.com:8080", "example.com"},
      {"example.com?x=1", "example.com"},
      {"  https://a.b  ", "a.b"},
      {"http://[::1]:80/", "[::1]"},
      {"android://abc==@com.example.app/", "com.example.app"},
      {"https://", ""},
      {"not a url", ""},
      {"", ""},
  };
  for (const auto& [url, host] : cases) EXPECT_EQ(host, UrlHost(url)) << url;
}

// The ideographic space is three bytes in UTF-8 and must be matched and removed as a whole; a test
// of single bytes would miss it or cut a character apart.
TEST(TrimTest, TakesWhiteSpaceOffBothEnds) {
  EXPECT_EQ("a b", TrimWhiteSpace(" \t\r\n a b \v\f"));
  EXPECT_EQ("竹", TrimWhiteSpace("\xE3\x80\x80竹\xE3\x80\x80"));
  EXPECT_EQ("\xC2\xA0x\xC2\xA0", TrimWhiteSpace("\xC2\xA0x\xC2\xA0"));  // U+00A0 is no white space
  EXPECT_EQ("", TrimWhiteSpace("  "));
}

TEST(CsvExportTest, QuotesOnlyWhereItMust) {
  // Commas, quotes, tabs, CR and LF each call for quotes, and a quote inside is doubled. Text
  // outside ASCII does not. The ids must not show up in the output.
  const std::vector<VaultRecord> records = {
      {1, "a", "b", "c"},
      {2, "x,y", "say \"hi\"", " pw\r\nline "},
      {3, "竹影", "tab\t", "\tx"},
      {4, "lf\n", "cr\r", ""},
  };
  SecretBytes bytes;
  BuildCsvExport(records, &bytes);
  // The file starts with the UTF-8 mark, and the url and note columns are there but left empty, so
  // the header is the Chrome one that the import knows.
  EXPECT_EQ(
      "\xEF\xBB\xBF"
      "name,url,username,password,note\r\n"
      "a,,b,c,\r\n"
      "\"x,y\",,\"say \"\"hi\"\"\",\" pw\r\nline \",\r\n"
      "竹影,,\"tab\t\",\"\tx\",\r\n"
      "\"lf\n\",,\"cr\r\",,\r\n",
      bytes.str());
}

// What an export writes, an import into an empty vault reads back the same.
TEST(CsvRoundTripTest, AnExportImportsBackByteForByte) {
  // The passwords carry outer spaces and line breaks because the import keeps them. The names and
  // user names have none, since the import would shape those and they would not come back the
  // same. The names are also distinct and not empty, or the import would rename them.
  SecretRecords records;
  records.Add("微博", "张三", "密码");
  records.Add("quotes \"q\" and, commas", "\"user\"", "p,\"w\"");
  records.Add("空格", "user", "  pass\r\nword with a line break  ");
  records.Add("lf", "u", "a\nb\rc");
  records.Add("𠀀 outside the BMP", "é", "𠀀");
  records.Add("only a password", "", "pw");
  records.Add("only a user", "someone", "");
  SecretBytes bytes;
  BuildCsvExport(records.records(), &bytes);
  CsvImportPlan plan;
  ASSERT_TRUE(PlanCsvImport(bytes, {}, kFallback, &plan).ok());
  EXPECT_EQ(RecsOf(records), RecsOf(plan.add));
  // All seven rows are added, including those with just a password or just a user name; a row is
  // empty only when both are missing.
  EXPECT_EQ((Counts{7, 0, 0, 0, 0, 0, 0}), CountsOf(plan));
}

}  // namespace

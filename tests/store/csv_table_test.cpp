// Reading CSV records: quoting, line breaks of every kind, and the line a
// broken record begins on.
#include "store/csv_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows RowsOf(const CsvTable& table) {
  Rows rows;
  for (std::size_t r = 0; r < table.RowCount(); ++r) {
    rows.emplace_back();
    for (std::size_t i = 0; i < table.FieldCount(r); ++i) rows.back().emplace_back(table.Field(r, i));
  }
  return rows;
}

std::vector<int> LinesOf(const CsvTable& table) {
  std::vector<int> lines;
  for (std::size_t r = 0; r < table.RowCount(); ++r) lines.push_back(table.Line(r));
  return lines;
}

struct ParseCase {
  const char* name;
  std::string text;
  Rows rows;
  std::vector<int> lines;  // where each row begins
};

void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, ReadsTheRecordsAndTheLinesTheyBeginOn) {
  const ParseCase& c = GetParam();
  CsvTable table;
  const CsvProblem problem = ParseCsv(c.text.data(), c.text.size(), &table);
  EXPECT_TRUE(problem.ok());
  EXPECT_EQ(c.rows, RowsOf(table));
  EXPECT_EQ(c.lines, LinesOf(table));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTest,
    ::testing::Values(
        ParseCase{"Plain", "a,b,c\r\nd,e,f\r\n", {{"a", "b", "c"}, {"d", "e", "f"}}, {1, 2}},
        ParseCase{"LineFeeds", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        ParseCase{"LoneCarriageReturns", "a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        ParseCase{"NoLineEndAtTheEnd", "a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        ParseCase{"EmptyLastField", "a,\r\n,\r\n", {{"a", ""}, {"", ""}}, {1, 2}},
        ParseCase{"EmptyLinesSkipped", "\r\na,b\r\n\r\n\n\rc,d\r\n\r\n", {{"a", "b"}, {"c", "d"}}, {2, 6}},
        ParseCase{"QuotedHeader", "\"name\",\"password\"\r\nx,y\r\n", {{"name", "password"}, {"x", "y"}}, {1, 2}},
        ParseCase{"QuotedComma", "\"a,b\",c\r\n", {{"a,b", "c"}}, {1}},
        ParseCase{"DoubledQuotes", "\"say \"\"hi\"\"\",\"\"\"\"\r\n", {{"say \"hi\"", "\""}}, {1}},
        ParseCase{"EmptyQuoted", "\"\",x\r\n", {{"", "x"}}, {1}},
        // Line breaks inside quotes stay as they are, and count as lines.
        ParseCase{"LineBreaksInQuotes",
                  "\"one\r\ntwo\",\"three\nfour\",\"five\rsix\"\r\nnext\r\n",
                  {{"one\r\ntwo", "three\nfour", "five\rsix"}, {"next"}},
                  {1, 5}},
        ParseCase{"QuotedLastFieldAtTheEnd", "a,\"b\r\nc\"", {{"a", "b\r\nc"}}, {1}},
        ParseCase{"SpacesKept", " a , b ", {{" a ", " b "}}, {1}},
        // What RFC 4180 does not allow, taken as it stands.
        ParseCase{"QuoteInsideUnquoted", "ab\"c,d\r\n", {{"ab\"c", "d"}}, {1}},
        ParseCase{"TextAfterClosingQuote", "\"ab\"cd,e\r\n", {{"abcd", "e"}}, {1}},
        ParseCase{"Chinese", "微博,\"张,三\"\r\n", {{"微博", "张,三"}}, {1}}, ParseCase{"Empty", "", {}, {}},
        ParseCase{"OnlyEmptyLines", "\r\n\n\r", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BrokenCase {
  const char* name;
  std::string text;
  int line;  // where the broken record begins
};

TEST(ParseBrokenTest, AnUnclosedQuoteNamesTheLineItsRecordBeginsOn) {
  const BrokenCase cases[] = {
      {"InTheHeader", "\"name,password\r\na,b\r\n", 1},
      {"AfterLinesOfQuotedBreaks", "h,p\r\n\"x\r\ny\",z\r\n\r\nq,\"open\r\nmore\r\n", 5},
      {"AfterLoneCarriageReturns", "h,p\ra,b\r\rc,\"d", 4},
      {"AQuoteDoubledAtTheEnd", "h,p\na,\"b\"\"", 2},
  };
  for (const BrokenCase& c : cases) {
    CsvTable table;
    const CsvProblem problem = ParseCsv(c.text.data(), c.text.size(), &table);
    EXPECT_EQ(CsvError::kUnclosedQuote, problem.error) << c.name;
    EXPECT_EQ(c.line, problem.line) << c.name;
    EXPECT_EQ(0u, table.RowCount()) << c.name;
  }
}

// A file at each limit is read whole; one record or field more is refused
// with the line where it begins, and nothing of the file is kept.
struct LimitCase {
  const char* name;
  std::string text;
  CsvError error;
  int line;
  std::size_t rows;  // read when it is taken
};

std::string Lines(std::size_t count, const std::string& line) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += line;
  return text;
}

std::string Fields(std::size_t count) {
  std::string row = "f";
  for (std::size_t i = 1; i < count; ++i) row += ",f";
  return row;
}

TEST(ParseLimitTest, TakesAFileAtTheLimitsAndRefusesOneBeyond) {
  const LimitCase cases[] = {
      {"RecordsAtTheLimit", "h\n" + Lines(kMaxCsvRecords, "r\n"), CsvError::kNone, 0, kMaxCsvRecords + 1},
      {"OneRecordTooMany", "h\n" + Lines(kMaxCsvRecords + 1, "r\n"), CsvError::kTooManyRecords,
       static_cast<int>(kMaxCsvRecords) + 2, 0},
      {"EmptyRecordsCount", "h\n" + Lines(kMaxCsvRecords + 1, ",\r\n"), CsvError::kTooManyRecords,
       static_cast<int>(kMaxCsvRecords) + 2, 0},
      // Empty lines are no records; the line counts them all the same.
      {"EmptyLinesDoNotCount", "h\n" + Lines(kMaxCsvRecords, "r\n\n\r\n"), CsvError::kNone, 0, kMaxCsvRecords + 1},
      {"ALineBreakInQuotesBeforeTheOneTooMany", "h\n\"a\nb\"\n" + Lines(kMaxCsvRecords, "r\n"),
       CsvError::kTooManyRecords, static_cast<int>(kMaxCsvRecords) + 3, 0},
      {"FieldsAtTheLimit", Fields(kMaxCsvFields) + "\n" + Fields(kMaxCsvFields), CsvError::kNone, 0, 2},
      {"OneFieldTooManyInTheHeader", Fields(kMaxCsvFields + 1) + "\nr\n", CsvError::kTooManyFields, 1, 0},
      {"OneFieldTooManyBelow", "h\n\n" + Fields(kMaxCsvFields) + ",\n", CsvError::kTooManyFields, 3, 0},
      {"AFileOfCommas", std::string(1u << 20, ','), CsvError::kTooManyFields, 1, 0},
  };
  for (const LimitCase& c : cases) {
    CsvTable table;
    const CsvProblem problem = ParseCsv(c.text.data(), c.text.size(), &table);
    EXPECT_EQ(c.error, problem.error) << c.name;
    EXPECT_EQ(c.line, problem.line) << c.name;
    EXPECT_EQ(c.rows, table.RowCount()) << c.name;
  }
}

// The fields of a row read in any order, and rows read back and forth.
TEST(ParseTest, FieldsReadInAnyOrder) {
  const std::string text = "a,\"b,\"\"c\",,d\r\n\"\",e\n,\n";
  CsvTable table;
  ASSERT_TRUE(ParseCsv(text.data(), text.size(), &table).ok());
  ASSERT_EQ(3u, table.RowCount());
  EXPECT_EQ("d", table.Field(0, 3));
  EXPECT_EQ("a", table.Field(0, 0));
  EXPECT_EQ("e", table.Field(1, 1));
  EXPECT_EQ("", table.Field(1, 7));
  EXPECT_EQ("b,\"c", table.Field(0, 1));
  EXPECT_EQ("", table.Field(0, 2));
  EXPECT_EQ("", table.Field(2, 1));
  EXPECT_EQ("", table.Field(1, 0));
}

// A text parsed in place gives the same records as one parsed from a copy,
// and the text is the table's afterwards.
TEST(ParseTest, InPlaceGivesTheSameRecords) {
  const std::string text = "name,\"pass\r\nword\"\r\n\r\n\"x\"\"y\",z\rlast,\"\"";
  CsvTable copied;
  ASSERT_TRUE(ParseCsv(text.data(), text.size(), &copied).ok());
  SecretBytes bytes;
  bytes.Append(text.data(), text.size());
  CsvTable inPlace;
  ASSERT_TRUE(ParseCsv(&bytes, &inPlace).ok());
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(RowsOf(copied), RowsOf(inPlace));
  EXPECT_EQ(LinesOf(copied), LinesOf(inPlace));
  EXPECT_EQ((Rows{{"name", "pass\r\nword"}, {"x\"y", "z"}, {"last", ""}}), RowsOf(inPlace));
}

}  // namespace

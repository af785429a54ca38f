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

}  // namespace

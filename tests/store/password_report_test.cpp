// The password report's judging over a vault of records with every kind of
// finding: what is found, in which order, and what is not.
#include "store/password_report.h"
#include "store/csv_store.h"
#include "store/engine_access.h"
#include "support/temp_dir.h"
#include "support/vault_files.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

const std::string kKey = "竹影 report key";

// A finding by the record's name, as a table row gives it.
struct Found {
  std::string name;
  PasswordFindingKind kind;
  int sharedBy;
  bool operator==(const Found& o) const { return name == o.name && kind == o.kind && sharedBy == o.sharedBy; }
};

void PrintTo(const Found& f, std::ostream* out) {
  static const char* const kinds[] = {"empty", "weak", "reused", "own text"};
  *out << '{' << f.name << ", " << kinds[static_cast<int>(f.kind)] << ", " << f.sharedBy << '}';
}

constexpr PasswordFindingKind kEmpty = PasswordFindingKind::kEmpty;
constexpr PasswordFindingKind kWeak = PasswordFindingKind::kWeak;
constexpr PasswordFindingKind kReused = PasswordFindingKind::kReused;
constexpr PasswordFindingKind kOwn = PasswordFindingKind::kHoldsOwnText;

// The fixture vault: name, user name, password; the comment says what the
// report must find.
const std::vector<Record> kFixture = {
    {"邮箱", "alice", ""},                       // empty
    {"银行", "bob", "password"},                 // weak: a common password
    {"论坛", "carol", "Tq9#vLm2xW!8zR4k"},       // reused with 网盘
    {"网盘", "dave", "Tq9#vLm2xW!8zR4k"},        // reused with 论坛
    {"游戏", "erin2024", "Erin2024"},            // the user name in other capitals: weak, own text
    {"工作邮箱", "frank", "frank-Xp7#Lq2!Vz9"},  // holds the user name, strong otherwise
    {"zk", "ab", "ab9#Kq2!xLm7Vz4Q"},            // holds a user name too short to count: nothing
    {"干净", "grace", "vT8#qLm2!Zx9@wRk"},       // nothing
    {"weibo", "", "weibo"},                      // the name itself: weak, own text
    {"路由器", "admin", "123456"},               // weak, reused by three
    {"摄像头", "admin", "123456"},               // weak, reused by three
    {"空的二", "", ""},                          // empty, not reused with 邮箱
    {"电视", "tv", "123456"},                    // weak, reused by three
    {"云", "henry", "竹影保险箱Kq2!xLm7Vz4Q"},   // nothing (its name is not in it)
    {"竹影", "ivy", "竹影Kq2!xLm7Vz4Q#8"},       // holds the name (two Chinese characters)
};

const std::vector<Found> kExpected = {
    {"邮箱", kEmpty, 0},  {"空的二", kEmpty, 0},

    {"银行", kWeak, 0},   {"游戏", kWeak, 0},    {"weibo", kWeak, 0},    {"路由器", kWeak, 0},   {"摄像头", kWeak, 0},
    {"电视", kWeak, 0},

    {"论坛", kReused, 2}, {"网盘", kReused, 2},  {"路由器", kReused, 3}, {"摄像头", kReused, 3}, {"电视", kReused, 3},

    {"游戏", kOwn, 0},    {"工作邮箱", kOwn, 0}, {"weibo", kOwn, 0},     {"竹影", kOwn, 0},
};

class PasswordReportTest : public ::testing::Test {
 protected:
  void TearDown() override { CloseDatabase(); }
  TempDir dir;
  std::string path = dir.file("mydb.dat");
};

TEST_F(PasswordReportTest, FindsEachKindInTheVaultInOrder) {
  createVault(path, kKey, kFixture);
  ASSERT_TRUE(OpenDatabase(path.c_str(), kKey));
  SecretRecords records;
  ASSERT_TRUE(ReadStoreRecords(&records));
  ASSERT_EQ(kFixture.size(), records.size());
  const std::vector<PasswordFinding> findings = JudgePasswords(records.records());
  std::vector<Found> found;
  for (const PasswordFinding& f : findings) {
    ASSERT_LT(f.record, records.size());
    found.push_back({records[f.record].name, f.kind, f.sharedBy});
    if (f.kind == kWeak) {
      EXPECT_NE(StrengthReason::kNone, f.reason) << records[f.record].name;
    }
  }
  EXPECT_EQ(kExpected, found);
}

// Why the weak ones are weak, where the reason is beyond doubt.
TEST(PasswordReportReasonTest, WeakPasswordsSayWhy) {
  const struct {
    const char* password;
    const char* userName;
    StrengthReason reason;
  } cases[] = {
      {"password", "bob", StrengthReason::kCommonPassword},  {"woaini1314", "bob", StrengthReason::kCommonPassword},
      {"zxcvfdsa", "bob", StrengthReason::kKeyboardPattern}, {"abcdefghij", "bob", StrengthReason::kSequence},
      {"aaaaaaaaaaa", "bob", StrengthReason::kRepeat},       {"19871205", "bob", StrengthReason::kDate},
      {"bobsmith", "bobsmith", StrengthReason::kOwnText},
  };
  for (const auto& c : cases) {
    const std::vector<VaultRecord> records = {{1, "名称", c.userName, c.password}};
    const std::vector<PasswordFinding> findings = JudgePasswords(records);
    ASSERT_FALSE(findings.empty()) << c.password;
    EXPECT_EQ(kWeak, findings[0].kind) << c.password;
    EXPECT_EQ(c.reason, findings[0].reason) << c.password;
  }
}

TEST(PasswordReportTextTest, OwnTextCountsWhenEqualOrLongEnoughInside) {
  const struct {
    const char* password;
    const char* text;
    bool holds;
  } cases[] = {
      {"alice", "alice", true},  {"ALICE", "alice", true}, {"xAlice9", "alice", true}, {"alic", "alice", false},
      {"ab", "ab", true},        {"abc", "ab", false},     {"xabc", "abc", true},      {"", "", false},
      {"abc", "", false},        {"竹影", "竹", true},     {"竹影1", "竹影", true},    {"x竹y", "竹", true},
      {"ALİCE", "alice", false},  // only ASCII letters are taken in any case
  };
  for (const auto& c : cases) EXPECT_EQ(c.holds, PasswordHoldsText(c.password, c.text)) << c.password << " " << c.text;
}

// A list long enough to be judged on several threads: the findings as one
// thread finds them, in the records' order.
TEST(PasswordReportLongListTest, FindsTheWeakOnesInOrder) {
  std::vector<VaultRecord> records;
  std::vector<std::size_t> weak;
  for (std::size_t i = 0; i < 5000; ++i) {
    std::string password = "Kq2!xLm7Vz4Q#" + std::to_string(i * 7919);
    if (i % 3 == 0) {
      password = "woaini" + std::to_string(i % 10);
      weak.push_back(i);
    }
    records.push_back({static_cast<long long>(i + 1), "名称" + std::to_string(i), "user", password});
  }
  std::vector<std::size_t> found;
  for (const PasswordFinding& f : JudgePasswords(records)) {
    if (f.kind == kWeak) found.push_back(f.record);
  }
  EXPECT_EQ(weak, found);
}

TEST(PasswordReportEmptyTest, NoRecordsNoFindings) { EXPECT_TRUE(JudgePasswords({}).empty()); }

}  // namespace

/*
 * Checks the strength estimate against tables of example passwords, then the scales that turn an
 * estimate into a score, a class or a crack time. An estimate is the base 10 logarithm of a number
 * of guesses, so one more means ten times the guesses. The password tests run the estimator and,
 * where a class is wanted, pass its log10Guesses on to the scale; the tests of the scales hand in
 * bare numbers, so a failure there points at a bound and not at the estimator. The tests share no
 * state that changes and can run in any order.
 */
#include "strength/password_strength.h"

#include "strength/crack_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The range is half open: {"a", 0, 3} accepts 0 and 2.99 but not 3, which is 1,000 guesses.
struct Case {
  const char* password;
  double atLeast;  // log10 of the guesses
  double below;
};

// Passwords and the range their estimate must fall in: the common ones, also
// the ones common among Chinese users, at the bottom; long random ones at the top.
const Case kCases[] = {
    {"", 0, 0.01},
    {"a", 0, 3},
    {"123456", 0, 3},
    {"password", 0, 3},
    {"5201314", 0, 3},
    {"woaini1314", 0, 3},
    {"qq123456", 0, 3},
    {"zhangwei1990", 0, 8},
    {"1qaz2wsx", 0, 6},
    {"qwertyuiop", 0, 6},
    {"aaaaaaaaaaaa", 0, 6},
    {"Tr0ub4dor&3", 8, 14},
    {"correct horse battery staple", 12, 40},
    {"k8#Vq2!mZp$7Lw@x9Rt4", 25, 60},
};

TEST(PasswordStrength, EstimatesFallInTheirRange) {
  for (const Case& c : kCases) {
    const StrengthEstimate e = EstimatePasswordStrength(c.password);
    // The lower bound of 0 matters for the empty password too: it must count as about one guess
    // (10^0), not as the minus infinity that a logarithm of zero would give.
    EXPECT_GE(e.log10Guesses, c.atLeast) << c.password;
    EXPECT_LT(e.log10Guesses, c.below) << c.password;
    // The estimate carries its score beside the number; the two must agree whatever the password.
    EXPECT_EQ(e.score, StrengthScore(e.log10Guesses)) << c.password;
  }
}

TEST(PasswordStrength, ScoreAsZxcvbn) {
  // Rows pair up on either side of the bounds at 3, 6, 8 and 10, and a bound belongs to the higher
  // score: 2.99 gives 0, 3 gives 1. The row at 30 shows that the score stops at 4.
  const std::pair<double, int> table[] = {{0, 0},    {2.99, 0}, {3, 1},    {5.99, 1}, {6, 2},
                                          {7.99, 2}, {8, 3},    {9.99, 3}, {10, 4},   {30, 4}};
  for (const auto& [log10Guesses, score] : table) EXPECT_EQ(StrengthScore(log10Guesses), score) << log10Guesses;
}

TEST(PasswordStrength, NamesWhatMakesItWeak) {
  // One reason is reported even where several could apply: zhangwei1990 holds a name and a year,
  // and the word must win. In zxcvfdsa the keys run right along the bottom row, then back left
  // along the row above.
  const std::pair<const char*, StrengthReason> table[] = {{"woaini1314", StrengthReason::kCommonPassword},
                                                          {"password", StrengthReason::kCommonPassword},
                                                          {"zhangwei1990", StrengthReason::kDictionaryWord},
                                                          {"zxcvfdsa", StrengthReason::kKeyboardPattern},
                                                          {"abcdefghij", StrengthReason::kSequence},
                                                          {"zzzzzzzzzz", StrengthReason::kRepeat},
                                                          {"19900512", StrengthReason::kDate},
                                                          {"xk", StrengthReason::kTooShort}};
  for (const auto& [password, reason] : table)
    EXPECT_EQ(static_cast<int>(EstimatePasswordStrength(password).reason), static_cast<int>(reason)) << password;
}

TEST(PasswordStrength, TheRecordsOwnTextsAreGuessedFirst) {
  // Differs from the record's text "gxrtbvnk" by a capital and two added digits, so the own text
  // has to be found regardless of case and as a mere part of the password.
  const std::string password = "Gxrtbvnk77";
  const StrengthEstimate alone = EstimatePasswordStrength(password);
  const StrengthEstimate own = EstimatePasswordStrength(password, {"gxrtbvnk", "someone"});
  // Four less on the log scale means that knowing the record's texts must save more than a factor
  // of 10,000.
  EXPECT_LT(own.log10Guesses, alone.log10Guesses - 4);
  EXPECT_EQ(own.reason, StrengthReason::kOwnText);
}

TEST(PasswordStrength, ChineseCharactersCountAsCharactersInCommonUse) {
  // Each character one of some 3,500: four are weak, eight strong.
  const StrengthEstimate four = EstimatePasswordStrength("\xe7\xab\xb9\xe5\xbd\xb1\xe6\xb8\x85\xe9\xa3\x8e");
  // log10 of 3,500 is 3.544, so four characters give 14.176. Counting the twelve UTF-8 bytes
  // instead of the characters would miss this.
  EXPECT_NEAR(four.log10Guesses, 4 * 3.544, 0.01);
  // The literal is split before "12" because a hex escape takes in every hex digit that follows:
  // joined up, \xb9 and 12 would be read as one escape, \xb912.
  const StrengthEstimate mixed = EstimatePasswordStrength(
      "ab\xe7\xab\xb9"
      "12");
  // The lower bound lies just under the 3.544 of the one Chinese character, so that character must
  // keep its weight among the ASCII ones.
  EXPECT_GT(mixed.log10Guesses, 3.5);
  EXPECT_LT(mixed.log10Guesses, 8);
}

// Passwords and the class the dialogs show for them: the ones most common
// among Chinese users (written in digits, pinyin, or both) come out very weak.
TEST(PasswordStrength, ClassesOfPasswords) {
  // Classes follow the bounds tested in BoundsAtTenBillionGuessesASecond. The six characters of
  // the last row, for example, come to 6 * 3.544 = 21.26, past the 19.5 at which kVeryStrong
  // begins.
  const std::pair<const char*, StrengthClass> table[] = {
      {"5201314", StrengthClass::kVeryWeak},
      {"woaini1314", StrengthClass::kVeryWeak},
      {"qq123456", StrengthClass::kVeryWeak},
      {"Woaini520", StrengthClass::kVeryWeak},
      {"aini1314", StrengthClass::kVeryWeak},
      {"1314520", StrengthClass::kVeryWeak},
      {"147258369", StrengthClass::kVeryWeak},
      {"a123456", StrengthClass::kVeryWeak},
      {"1qaz2wsx", StrengthClass::kVeryWeak},
      {"zhangwei1990", StrengthClass::kVeryWeak},
      {"liuyang0512", StrengthClass::kVeryWeak},
      {"888888", StrengthClass::kVeryWeak},
      {"iloveyou", StrengthClass::kVeryWeak},
      {"P@ssw0rd", StrengthClass::kVeryWeak},
      {"\xe5\xaf\x86\xe7\xa0\x81", StrengthClass::kVeryWeak},  // 密码
      {"e2e \xe7\xab\xb9\xe5\xbd\xb1", StrengthClass::kWeak},  // e2e 竹影
      {"Bamboo-Shade-37", StrengthClass::kFair},
      {"Abc 123 Xyz 789", StrengthClass::kStrong},
      {"Kq7 vX2m Lp9", StrengthClass::kVeryStrong},
      // Six Chinese characters, each one of some 3,500 in common use.
      {"\xe7\xab\xb9\xe5\xbd\xb1\xe6\xb8\x85\xe9\xa3\x8e\xe6\x98\x8e\xe6\x9c\x88", StrengthClass::kVeryStrong},
  };
  // This runs the estimator and the class scale together, so a change to either can fail a row.
  for (const auto& [password, strength] : table)
    EXPECT_EQ(static_cast<int>(strength),
              static_cast<int>(StrengthClassOf(EstimatePasswordStrength(password).log10Guesses)))
        << password;
}

// At 10^10 guesses a second: the class and time words' bounds.
TEST(CrackTime, BoundsAtTenBillionGuessesASecond) {
  // Seconds are 10^(log10Guesses - 10): 12 gives 10^2, or 100 seconds.
  struct Bound {
    double log10Guesses;
    StrengthClass strength;
    CrackTime time;
  };
  // Class and time word change at bounds of their own: at 12 only the class moves, at 13.56 only
  // the time, at 14.94 both. Moving one scale therefore must not move the other.
  const Bound table[] = {
      {0, StrengthClass::kVeryWeak, CrackTime::kSeconds},
      {11.77, StrengthClass::kVeryWeak, CrackTime::kSeconds},     // 59 seconds
      {11.78, StrengthClass::kVeryWeak, CrackTime::kMinutes},     // 60 seconds
      {11.99, StrengthClass::kVeryWeak, CrackTime::kMinutes},     // the question's line
      {12, StrengthClass::kWeak, CrackTime::kMinutes},            // 100 seconds
      {13.55, StrengthClass::kWeak, CrackTime::kMinutes},         // 59 minutes
      {13.56, StrengthClass::kWeak, CrackTime::kHours},           // 60 minutes
      {14.93, StrengthClass::kWeak, CrackTime::kHours},           // 23.5 hours
      {14.94, StrengthClass::kFair, CrackTime::kDays},            // 24 hours
      {16.41, StrengthClass::kFair, CrackTime::kDays},            // 29.7 days
      {16.42, StrengthClass::kFair, CrackTime::kMonths},          // 30.4 days
      {17.49, StrengthClass::kFair, CrackTime::kMonths},          // 0.98 years
      {17.5, StrengthClass::kStrong, CrackTime::kYears},          // 1.002 years
      {19.49, StrengthClass::kStrong, CrackTime::kYears},         // 98 years
      {19.5, StrengthClass::kVeryStrong, CrackTime::kCenturies},  // 100.2 years
      {60, StrengthClass::kVeryStrong, CrackTime::kCenturies},
  };
  for (const Bound& b : table) {
    // Compared as ints, so a failure prints two plain numbers beside the estimate that caused it.
    EXPECT_EQ(static_cast<int>(b.strength), static_cast<int>(StrengthClassOf(b.log10Guesses))) << b.log10Guesses;
    EXPECT_EQ(static_cast<int>(b.time), static_cast<int>(CrackTimeOf(b.log10Guesses))) << b.log10Guesses;
  }
}

}  // namespace

#include "strength/password_strength.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
    EXPECT_GE(e.log10Guesses, c.atLeast) << c.password;
    EXPECT_LT(e.log10Guesses, c.below) << c.password;
    EXPECT_EQ(e.score, StrengthScore(e.log10Guesses)) << c.password;
  }
}

TEST(PasswordStrength, ScoreAsZxcvbn) {
  const std::pair<double, int> table[] = {{0, 0},    {2.99, 0}, {3, 1},    {5.99, 1}, {6, 2},
                                          {7.99, 2}, {8, 3},    {9.99, 3}, {10, 4},   {30, 4}};
  for (const auto& [log10Guesses, score] : table) EXPECT_EQ(StrengthScore(log10Guesses), score) << log10Guesses;
}

TEST(PasswordStrength, NamesWhatMakesItWeak) {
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
  const std::string password = "Gxrtbvnk77";
  const StrengthEstimate alone = EstimatePasswordStrength(password);
  const StrengthEstimate own = EstimatePasswordStrength(password, {"gxrtbvnk", "someone"});
  EXPECT_LT(own.log10Guesses, alone.log10Guesses - 4);
  EXPECT_EQ(own.reason, StrengthReason::kOwnText);
}

TEST(PasswordStrength, ChineseCharactersCountAsCharactersInCommonUse) {
  // Each character one of some 3,500: four are weak, eight strong.
  const StrengthEstimate four = EstimatePasswordStrength("\xe7\xab\xb9\xe5\xbd\xb1\xe6\xb8\x85\xe9\xa3\x8e");
  EXPECT_NEAR(four.log10Guesses, 4 * 3.544, 0.01);
  const StrengthEstimate mixed = EstimatePasswordStrength(
      "ab\xe7\xab\xb9"
      "12");
  EXPECT_GT(mixed.log10Guesses, 3.5);
  EXPECT_LT(mixed.log10Guesses, 8);
}

}  // namespace

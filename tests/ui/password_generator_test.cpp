// The passwords the program makes for the user: their length, their
// classes, and that they come out different and without a favoured character.
#include "ui/password_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <map>
#include <set>
#include <string>

namespace {

// The class of kPasswordClasses a character belongs to, or -1.
int ClassOf(wchar_t c) {
  for (int i = 0; i < 4; ++i) {
    if (std::wcschr(kPasswordClasses[i], c)) return i;
  }
  return -1;
}

TEST(PasswordGeneratorTest, ManyDrawsAreSixteenLongHoldEveryClassDifferAndFavourNoCharacter) {
  constexpr int kDraws = 10000;
  std::set<std::wstring> seen;
  std::map<wchar_t, int> counts;
  for (int draw = 0; draw < kDraws; ++draw) {
    wchar_t password[kGeneratedPasswordLength + 1];
    ASSERT_TRUE(GeneratePassword(password));
    const std::wstring text(password);
    ASSERT_EQ(16u, text.size());
    bool held[4] = {};
    for (wchar_t c : text) {
      const int kind = ClassOf(c);
      ASSERT_NE(-1, kind) << "not a character of any class: " << static_cast<int>(c);
      held[kind] = true;
      ++counts[c];
    }
    for (int kind = 0; kind < 4; ++kind) ASSERT_TRUE(held[kind]) << "class " << kind << " missing";
    seen.insert(text);
  }
  EXPECT_EQ(static_cast<std::size_t>(kDraws), seen.size());
  // Within a class every character is equally likely. About 1,800 of each
  // are drawn here, give or take 45; a byte taken modulo the alphabet's 88
  // characters would draw the first 80 half as often again as the last 8.
  for (int kind = 0; kind < 4; ++kind) {
    const wchar_t* characters = kPasswordClasses[kind];
    int least = INT_MAX;
    int most = 0;
    for (const wchar_t* c = characters; *c; ++c) {
      least = std::min(least, counts[*c]);
      most = std::max(most, counts[*c]);
    }
    EXPECT_LT(most, least * 5 / 4) << "class " << kind;
  }
}

}  // namespace

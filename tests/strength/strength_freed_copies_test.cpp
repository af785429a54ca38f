// The estimate lets go of no copy of the password unwiped: the password
// report measures every stored password, the dialogs every keystroke.
#include "strength/password_strength.h"
#include "support/freed_blocks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StrengthFreedCopiesTest, TheEstimateWipesWhatItCopiesOfThePassword) {
  // ASCII runs around Chinese characters are estimated apart, each in a copy.
  const std::string password = "Zq8-freed-Lute-77\xe7\xab\xb9\xe5\xbd\xb1mirror-Kq7vX2m";
  const std::string firstRun = "Zq8-freed-Lute-77";
  const std::string lastRun = "mirror-Kq7vX2m";
  // One watched text at a time; each without its first byte, which a text
  // emptied (not wiped) overwrites with its end.
  for (const std::string& text : {password, firstRun, lastRun}) {
    const std::string secret = text.substr(1);
    FreedCopies copies(secret);
    EstimatePasswordStrength(password, {"bank-of-mirrors", "someone@example.com"});
    EstimatePasswordStrength(firstRun);
    EXPECT_EQ(0, copies.count()) << secret;
  }
}

}  // namespace

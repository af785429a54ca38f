// The passwords the program makes for the user: what each choice draws
// from and its entropy, that every draw keeps to the choices, that no
// character or word is favoured, and that a failed draw leaves nothing.
#include "ui/password_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

GeneratorChoices Characters(int length, unsigned classes, bool leaveOutLookAlikes = false) {
  GeneratorChoices choices;
  choices.length = length;
  choices.classes = classes;
  choices.leaveOutLookAlikes = leaveOutLookAlikes;
  return choices;
}

GeneratorChoices Passphrase(int words, int separator) {
  GeneratorChoices choices;
  choices.mode = GeneratorMode::kPassphrase;
  choices.words = words;
  choices.separator = separator;
  return choices;
}

// The class of kPasswordClasses a character belongs to, or -1.
int ClassOf(wchar_t c) {
  for (int i = 0; i < kPasswordClassCount; ++i) {
    if (std::wcschr(kPasswordClasses[i], c)) return i;
  }
  return -1;
}

// The share of the strings of `length` characters over classes of these
// sizes that hold every class whose bit `required` has, found step by step
// (the chance of each set of classes seen so far after each character):
// another road to the figure than the generator's inclusion and exclusion.
long double ShareHoldingAll(const std::vector<int>& sizes, int length, unsigned required) {
  long double total = 0;
  for (int size : sizes) total += size;
  std::vector<long double> chance(1u << sizes.size(), 0);
  chance[0] = 1;
  for (int step = 0; step < length; ++step) {
    std::vector<long double> next(chance.size(), 0);
    for (unsigned seen = 0; seen < chance.size(); ++seen) {
      for (unsigned i = 0; i < sizes.size(); ++i) next[seen | (1u << i)] += chance[seen] * sizes[i] / total;
    }
    chance.swap(next);
  }
  long double share = 0;
  for (unsigned seen = 0; seen < chance.size(); ++seen) {
    if ((seen & required) == required) share += chance[seen];
  }
  return share;
}

struct AlphabetCase {
  const char* name;
  GeneratorChoices choices;
  std::vector<int> classSizes;  // of the chosen classes, in kPasswordClasses' order
};

void PrintTo(const AlphabetCase& c, std::ostream* out) { *out << c.name; }

class GeneratorAlphabetTest : public ::testing::TestWithParam<AlphabetCase> {};

TEST_P(GeneratorAlphabetTest, ClassesAlphabetAndExactEntropy) {
  const AlphabetCase& c = GetParam();
  ASSERT_TRUE(AreValidChoices(c.choices));
  std::vector<int> sizes;
  int total = 0;
  for (int i = 0; i < kPasswordClassCount; ++i) {
    if (!(c.choices.classes & (1u << i))) continue;
    wchar_t characters[32];
    const int count = ClassCharacters(c.choices, i, characters);
    EXPECT_EQ(count, static_cast<int>(std::wcslen(characters)));
    for (const wchar_t* look = kLookAlikeCharacters; *look; ++look) {
      EXPECT_EQ(!c.choices.leaveOutLookAlikes && std::wcschr(kPasswordClasses[i], *look) != nullptr,
                std::wcschr(characters, *look) != nullptr)
          << static_cast<char>(*look);
    }
    sizes.push_back(count);
    total += count;
  }
  EXPECT_EQ(c.classSizes, sizes);
  EXPECT_EQ(total, AlphabetSize(c.choices));
  // All strings of the length over the alphabet, less those that miss a class.
  const long double expected = c.choices.length * std::log2(static_cast<long double>(total)) +
                               std::log2(ShareHoldingAll(sizes, c.choices.length, (1u << sizes.size()) - 1));
  EXPECT_NEAR(static_cast<double>(expected), EntropyBits(c.choices), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, GeneratorAlphabetTest,
    ::testing::Values(AlphabetCase{"Default", GeneratorChoices{}, {26, 26, 10, 26}},
                      AlphabetCase{"AllClassesShortest", Characters(8, 0xF), {26, 26, 10, 26}},
                      AlphabetCase{"AllClassesLongest", Characters(64, 0xF), {26, 26, 10, 26}},
                      AlphabetCase{"NoLookAlikes", Characters(20, 0xF, true), {24, 24, 8, 26}},
                      AlphabetCase{"NoLookAlikesShortest", Characters(8, 0xF, true), {24, 24, 8, 26}},
                      AlphabetCase{"DigitsOnly", Characters(8, 0x4), {10}},
                      AlphabetCase{"DigitsNoLookAlikes", Characters(12, 0x4, true), {8}},
                      AlphabetCase{"LettersOnly", Characters(16, 0x3), {26, 26}},
                      AlphabetCase{"SmallAndSymbols", Characters(10, 0xA), {26, 26}},
                      AlphabetCase{"CapitalsDigitsNoLookAlikes", Characters(30, 0x5, true), {24, 8}}),
    [](const auto& info) { return std::string(info.param.name); });

// Figures worked out by hand: one class is length × log2(its size); two
// classes of sizes a and b at length n hold (a+b)^n - a^n - b^n strings.
TEST(GeneratorEntropyTest, FiguresWorkedOutByHand) {
  EXPECT_NEAR(8 * std::log2(10.0), EntropyBits(Characters(8, 0x4)), 1e-9);
  EXPECT_NEAR(64 * std::log2(26.0), EntropyBits(Characters(64, 0x2)), 1e-9);
  EXPECT_NEAR(12 * 3.0, EntropyBits(Characters(12, 0x4, true)), 1e-9);
  EXPECT_NEAR(std::log2(std::pow(52.0, 8) - 2 * std::pow(26.0, 8)), EntropyBits(Characters(8, 0x3)), 1e-9);
  EXPECT_NEAR(std::log2(std::pow(32.0, 8) - std::pow(24.0, 8) - std::pow(8.0, 8)),
              EntropyBits(Characters(8, 0x5, true)), 1e-9);
  // The default: a little under 20 × log2(88) = 129.18, as about one in
  // eleven strings of 20 lacks a digit or another class.
  EXPECT_NEAR(129.05, EntropyBits(GeneratorChoices{}), 0.005);
  const double perWord = std::log2(static_cast<double>(PassphraseWordCount()));
  for (int words = kMinPassphraseWords; words <= kMaxPassphraseWords; ++words) {
    EXPECT_NEAR(words * perWord, EntropyBits(Passphrase(words, 0)), 1e-9) << words;
  }
}

TEST(GeneratorEntropyTest, InvalidChoicesMakeNothing) {
  GeneratorChoices noClass = Characters(20, 0);
  GeneratorChoices tooShort = Characters(kMinGeneratedLength - 1, 0xF);
  GeneratorChoices tooLong = Characters(kMaxGeneratedLength + 1, 0xF);
  GeneratorChoices fewWords = Passphrase(kMinPassphraseWords - 1, 0);
  GeneratorChoices manyWords = Passphrase(kMaxPassphraseWords + 1, 0);
  GeneratorChoices badSeparator = Passphrase(5, kPassphraseSeparatorCount);
  for (const GeneratorChoices& choices : {noClass, tooShort, tooLong, fewWords, manyWords, badSeparator}) {
    EXPECT_FALSE(AreValidChoices(choices));
    EXPECT_EQ(0.0, EntropyBits(choices));
    GeneratedPassword password;
    password.text[0] = L'x';
    EXPECT_FALSE(GeneratePassword(choices, password));
    EXPECT_EQ(L'\0', password.text[0]);
  }
}

TEST(PassphraseWordsTest, SmallLettersThreeToEightEachOnce) {
  const int count = PassphraseWordCount();
  // The list holds far more such words: the 2^13 most frequent are kept.
  EXPECT_EQ(8192, count);
  std::set<std::string> seen;
  for (int i = 0; i < count; ++i) {
    const std::string word = PassphraseWord(i);
    EXPECT_GE(word.size(), 3u) << word;
    EXPECT_LE(word.size(), 8u) << word;
    EXPECT_EQ(std::string::npos, word.find_first_not_of("abcdefghijklmnopqrstuvwxyz")) << word;
    EXPECT_TRUE(seen.insert(word).second) << word;
  }
}

// --- the draws ---

// An upper bound on the chance that a chi-square variable of `freedom`
// degrees exceeds x (x > freedom): Chernoff's, (x/k · e^(1 - x/k))^(k/2).
double ChiSquareTailBound(double x, int freedom) {
  const double r = x / freedom;
  return std::exp(freedom / 2.0 * (std::log(r) + 1 - r));
}

// The least x whose tail bound is below `odds`.
double ChiSquareLimit(int freedom, double odds) {
  double x = freedom + 1;
  while (ChiSquareTailBound(x, freedom) > odds) x += 0.5;
  return x;
}

// A false alarm in a check of a working generator is rarer than this.
constexpr double kFalseAlarmOdds = 1e-9;

// Pearson's statistic of counts that should all be equal.
double ChiSquare(const std::vector<long long>& counts) {
  long long total = 0;
  for (long long n : counts) total += n;
  const double expected = static_cast<double>(total) / counts.size();
  double sum = 0;
  for (long long n : counts) sum += (n - expected) * (n - expected) / expected;
  return sum;
}

struct DrawCase {
  const char* name;
  GeneratorChoices choices;
  int draws;
};

void PrintTo(const DrawCase& c, std::ostream* out) { *out << c.name; }

class GeneratorDrawTest : public ::testing::TestWithParam<DrawCase> {};

// Every password keeps to the choices, they all differ, and within each
// class every character comes as often as the others: Pearson's chi-square
// of the counts stays under the limit that a fair draw passes but with odds
// below kFalseAlarmOdds (a byte taken modulo the 88 characters would draw 80
// of them half as often again as the other 8, far over it). The first
// character's class comes as often as among all the passwords that hold
// every chosen class, each equally likely (within 7 standard deviations of
// the binomial: odds of about 1e-12 against a false alarm).
TEST_P(GeneratorDrawTest, KeepsToTheChoicesAndFavoursNoCharacter) {
  const DrawCase& c = GetParam();
  const GeneratorChoices& choices = c.choices;
  std::map<wchar_t, long long> counts;
  std::vector<long long> firstClass(kPasswordClassCount, 0);
  std::set<std::wstring> seen;
  for (int draw = 0; draw < c.draws; ++draw) {
    GeneratedPassword password;
    ASSERT_TRUE(GeneratePassword(choices, password));
    const std::wstring text(password.text);
    ASSERT_EQ(static_cast<std::size_t>(choices.length), text.size());
    unsigned held = 0;
    for (wchar_t ch : text) {
      const int kind = ClassOf(ch);
      ASSERT_NE(-1, kind) << "not a character of any class: " << static_cast<int>(ch);
      ASSERT_TRUE(choices.classes & (1u << kind)) << "a class not chosen: " << kind;
      if (choices.leaveOutLookAlikes) {
        ASSERT_EQ(nullptr, std::wcschr(kLookAlikeCharacters, ch));
      }
      held |= 1u << kind;
      ++counts[ch];
    }
    ASSERT_EQ(choices.classes, held);
    ++firstClass[ClassOf(text[0])];
    seen.insert(text);
  }
  EXPECT_EQ(static_cast<std::size_t>(c.draws), seen.size());
  std::vector<int> sizes;
  std::vector<int> chosen;
  for (int kind = 0; kind < kPasswordClassCount; ++kind) {
    if (!(choices.classes & (1u << kind))) continue;
    wchar_t characters[32];
    const int size = ClassCharacters(choices, kind, characters);
    sizes.push_back(size);
    chosen.push_back(kind);
    std::vector<long long> classCounts;
    for (int i = 0; i < size; ++i) classCounts.push_back(counts[characters[i]]);
    EXPECT_LT(ChiSquare(classCounts), ChiSquareLimit(size - 1, kFalseAlarmOdds)) << "class " << kind;
  }
  const unsigned all = (1u << sizes.size()) - 1;
  const long double valid = ShareHoldingAll(sizes, choices.length, all);
  const int alphabet = AlphabetSize(choices);
  for (unsigned k = 0; k < chosen.size(); ++k) {
    // The first character of class k, the rest holding every other class.
    const double p = static_cast<double>(static_cast<long double>(sizes[k]) / alphabet *
                                         ShareHoldingAll(sizes, choices.length - 1, all & ~(1u << k)) / valid);
    const double mean = c.draws * p;
    const double deviation = std::sqrt(c.draws * p * (1 - p));
    EXPECT_NEAR(mean, static_cast<double>(firstClass[chosen[k]]), 7 * deviation + 1) << "class " << chosen[k];
  }
}

INSTANTIATE_TEST_SUITE_P(Choices, GeneratorDrawTest,
                         ::testing::Values(DrawCase{"Default", GeneratorChoices{}, 20000},
                                           DrawCase{"AllClassesShortest", Characters(8, 0xF), 40000},
                                           DrawCase{"NoLookAlikes", Characters(20, 0xF, true), 20000},
                                           DrawCase{"NoLookAlikesShortest", Characters(8, 0xF, true), 40000},
                                           DrawCase{"DigitsOnly", Characters(10, 0x4), 20000},
                                           DrawCase{"LettersOnly", Characters(16, 0x3), 20000},
                                           DrawCase{"CapitalsDigitsNoLookAlikes", Characters(12, 0x5, true), 20000},
                                           DrawCase{"Longest", Characters(64, 0xF), 5000}),
                         [](const auto& info) { return std::string(info.param.name); });

// Passphrases: the words of the list joined by the chosen separator, every
// word of the list as often as the others (chi-square as above, over the
// whole list).
TEST(PassphraseDrawTest, WordsOfTheListJoinedAndNoneFavoured) {
  const int count = PassphraseWordCount();
  std::map<std::string, int> indexOf;
  for (int i = 0; i < count; ++i) indexOf[PassphraseWord(i)] = i;
  std::vector<long long> counts(count, 0);
  long long drawn = 0;
  // About 60 draws of each word.
  const long long wanted = 60LL * count;
  for (int separator = 0; drawn < wanted; separator = (separator + 1) % kPassphraseSeparatorCount) {
    const int words =
        kMinPassphraseWords + static_cast<int>(drawn / 7 % (kMaxPassphraseWords - kMinPassphraseWords + 1));
    GeneratedPassword password;
    ASSERT_TRUE(GeneratePassword(Passphrase(words, separator), password));
    std::wstring text(password.text);
    std::vector<std::string> parts(1);
    for (wchar_t ch : text) {
      if (ch == kPassphraseSeparators[separator]) {
        parts.emplace_back();
      } else {
        ASSERT_TRUE(ch >= L'a' && ch <= L'z') << static_cast<int>(ch);
        parts.back() += static_cast<char>(ch);
      }
    }
    ASSERT_EQ(static_cast<std::size_t>(words), parts.size());
    for (const std::string& part : parts) {
      const auto found = indexOf.find(part);
      ASSERT_NE(indexOf.end(), found) << part;
      ++counts[found->second];
      ++drawn;
    }
  }
  EXPECT_LT(ChiSquare(counts), ChiSquareLimit(count - 1, kFalseAlarmOdds));
}

// --- a generator that fails ---

// Each call gives a block of the same byte, until the calls allowed are used up.
int g_callsBeforeFailure = 0;

bool FailingSource(unsigned char* bytes, ULONG count) {
  if (g_callsBeforeFailure-- <= 0) return false;
  std::memset(bytes, 0x11, count);
  return true;
}

struct FailureCase {
  const char* name;
  GeneratorChoices choices;
  int callsBeforeFailure;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class FailedDrawTest : public ::testing::TestWithParam<FailureCase> {
 protected:
  void SetUp() override { m_before = SetRandomBytesSource(&FailingSource); }
  void TearDown() override { SetRandomBytesSource(m_before); }

 private:
  RandomBytesSource m_before = nullptr;
};

// At once, or after blocks of bytes have gone into the password: false,
// and nothing of a half-made password is left.
TEST_P(FailedDrawTest, SaysSoAndLeavesNothing) {
  g_callsBeforeFailure = GetParam().callsBeforeFailure;
  GeneratedPassword password;
  EXPECT_FALSE(GeneratePassword(GetParam().choices, password));
  for (wchar_t ch : password.text) ASSERT_EQ(L'\0', ch);
}

INSTANTIATE_TEST_SUITE_P(Sources, FailedDrawTest,
                         ::testing::Values(FailureCase{"CharactersAtOnce", Characters(64, 0xF), 0},
                                           FailureCase{"CharactersAfterABlock", Characters(64, 0x3), 1},
                                           FailureCase{"CharactersAfterThreeBlocks", Characters(64, 0xF), 3},
                                           FailureCase{"PassphraseAtOnce", Passphrase(8, 3), 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

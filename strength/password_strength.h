// How many guesses a password would take someone who tries the likeliest
// first: zxcvbn's estimate (dictionaries of common passwords, words and
// names, keyboard patterns, sequences, repeats, dates), with a list of the
// passwords most common among Chinese users and the record's own texts as
// further dictionaries. Plain code with no platform dependency.
#pragma once

#include <string>
#include <vector>

// What makes a password guessable, as far as the estimate can tell: the
// pattern covering the most of the cheapest guess, a record's own text
// before any other. A password of score 4 has kNone, unless it holds its
// record's own text; one below with no pattern, kTooShort. ASCII texts
// only are looked for in the dictionaries (a Chinese character counts as
// one of the 3,500 in common use, with no pattern).
enum class StrengthReason {
  kNone,             // nothing that stands out (a strong password)
  kCommonPassword,   // the whole password is a common one
  kDictionaryWord,   // a word or name from the dictionaries
  kOwnText,          // the record's own name or user name
  kKeyboardPattern,  // keys next to one another (qwerty, 1qaz2wsx)
  kSequence,         // abcdef, 13579
  kRepeat,           // aaaa, abcabc
  kDate,             // a date or a year
  kTooShort,         // no pattern, just too few characters
};

struct StrengthEstimate {
  double log10Guesses;  // the guesses an attacker needs, as a power of ten
  int score;            // 0..4 as zxcvbn: < 10^3, 10^6, 10^8, 10^10, and above
  StrengthReason reason;
};

// utf8Password: the password as UTF-8; ownTexts: the record's own texts (name,
// user name) as the user dictionary. Wipes what it copies.
StrengthEstimate EstimatePasswordStrength(const std::string& utf8Password,
                                          const std::vector<std::string>& ownTexts = {});

// zxcvbn's score from a number of guesses (as a power of ten).
int StrengthScore(double log10Guesses);

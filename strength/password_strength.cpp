#include "strength/password_strength.h"

#include <cmath>
#include <cstring>

#include "base/secure_wipe.h"
#include "strength/common_chinese_passwords.h"
#include "zxcvbn.h"

namespace {

// zxcvbn counts a character outside ASCII as each of its UTF-8 bytes drawn
// from 100 characters, which puts one Chinese character at a million guesses
// and an idiom of four above a hundred years. Here a character outside ASCII
// counts as one of the 3,500 characters in common use instead; the ASCII
// runs between such characters go to zxcvbn.
constexpr double kLog10CommonCharacters = 3.544068044350276;  // log10(3500)

bool IsAscii(unsigned char c) { return c < 0x80; }

// The bytes of the UTF-8 character starting at text[at] (1 for a stray byte).
std::size_t CharLength(const std::string& text, std::size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  std::size_t n = 1;
  while (n < length && at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) ++n;
  return n;
}

struct Finding {
  StrengthReason reason = StrengthReason::kNone;
  int length = 0;  // how much of the password the pattern covers (bytes)
};

// Whether password[begin, begin + length) is one of the own texts, letters in
// either case, a leet substitute (a digit or a symbol) standing for a letter.
bool IsOwnText(const char* password, int begin, int length, const std::vector<const char*>& ownTexts) {
  for (const char* text : ownTexts) {
    if (static_cast<int>(std::strlen(text)) != length) continue;
    bool same = true;
    for (int i = 0; i < length && same; ++i) {
      const unsigned char p = static_cast<unsigned char>(password[begin + i]);
      const unsigned char t = static_cast<unsigned char>(text[i]);
      const bool letters = (p | 0x20) == (t | 0x20) && ((t | 0x20) >= 'a' && (t | 0x20) <= 'z');
      const bool leet =
          !((p | 0x20) >= 'a' && (p | 0x20) <= 'z') && p < 0x80 && ((t | 0x20) >= 'a' && (t | 0x20) <= 'z');
      same = p == t || letters || leet;
    }
    if (same) return true;
  }
  return false;
}

// One ASCII run through zxcvbn: its guesses (log10) and the pattern that
// covers most of it.
double EstimateRun(const std::string& run, const char** dictionary, const std::vector<const char*>& ownTexts,
                   Finding& finding) {
  ZxcMatch_t* info = nullptr;
  const double bits = ZxcvbnMatch(run.c_str(), dictionary, &info);
  const int whole = static_cast<int>(run.size());
  for (const ZxcMatch_t* m = info; m; m = m->Next) {
    StrengthReason reason = StrengthReason::kNone;
    switch (m->Type) {
      // A whole password found in the dictionaries (which hold the common
      // passwords) is a common password; a part of one, a word.
      case DICTIONARY_MATCH:
      case DICT_LEET_MATCH:
        reason = m->Length == whole ? StrengthReason::kCommonPassword : StrengthReason::kDictionaryWord;
        break;
      case USER_MATCH:
      case USER_LEET_MATCH:
        if (IsOwnText(run.c_str(), m->Begin, m->Length, ownTexts))
          reason = StrengthReason::kOwnText;
        else
          reason = m->Length == whole ? StrengthReason::kCommonPassword : StrengthReason::kDictionaryWord;
        break;
      case REPEATS_MATCH: reason = StrengthReason::kRepeat; break;
      case SEQUENCE_MATCH: reason = StrengthReason::kSequence; break;
      case SPATIAL_MATCH: reason = StrengthReason::kKeyboardPattern; break;
      case DATE_MATCH:
      case YEAR_MATCH: reason = StrengthReason::kDate; break;
      default: break;
    }
    if (reason == StrengthReason::kNone) continue;
    // The record's own text is named before anything else it is part of.
    const bool own = reason == StrengthReason::kOwnText;
    const bool hadOwn = finding.reason == StrengthReason::kOwnText;
    if ((own && !hadOwn) || (own == hadOwn && m->Length > finding.length)) {
      finding.reason = reason;
      finding.length = m->Length;
    }
  }
  ZxcvbnFreeInfo(info);
  return bits * std::log10(2.0);
}

}  // namespace

int StrengthScore(double log10Guesses) {
  if (log10Guesses < 3) return 0;
  if (log10Guesses < 6) return 1;
  if (log10Guesses < 8) return 2;
  if (log10Guesses < 10) return 3;
  return 4;
}

StrengthEstimate EstimatePasswordStrength(const std::string& utf8Password, const std::vector<std::string>& ownTexts) {
  // The user dictionary: the record's own texts first (the lowest ranks, the
  // likeliest guesses), then the common Chinese passwords in their order.
  std::vector<const char*> own;
  for (const std::string& text : ownTexts)
    if (!text.empty() && text.find('\0') == std::string::npos) own.push_back(text.c_str());
  std::vector<const char*> dictionary(own);
  dictionary.insert(dictionary.end(), kCommonChinesePasswords, kCommonChinesePasswords + kCommonChinesePasswordCount);
  dictionary.push_back(nullptr);

  double log10Guesses = 0;
  Finding finding;
  std::string run;
  run.reserve(utf8Password.size());
  auto flush = [&] {
    if (run.empty()) return;
    log10Guesses += EstimateRun(run, dictionary.data(), own, finding);
    WipeString(run);
  };
  for (std::size_t at = 0; at < utf8Password.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8Password[at]);
    if (c == 0) {
      ++at;  // zxcvbn ends a password at a zero byte: take it as a symbol alone
      log10Guesses += std::log10(33.0);
      continue;
    }
    if (IsAscii(c)) {
      run.push_back(static_cast<char>(c));
      ++at;
      continue;
    }
    flush();
    log10Guesses += kLog10CommonCharacters;
    at += CharLength(utf8Password, at);
  }
  flush();
  WipeString(run);

  StrengthEstimate estimate{log10Guesses, StrengthScore(log10Guesses), finding.reason};
  if (estimate.score < 4 && estimate.reason == StrengthReason::kNone) estimate.reason = StrengthReason::kTooShort;
  if (estimate.score == 4 && estimate.reason != StrengthReason::kOwnText) estimate.reason = StrengthReason::kNone;
  return estimate;
}

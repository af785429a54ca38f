// Passwords made for the user, as the generator's choices say: characters
// drawn from the chosen classes (at least one of each chosen class), or a
// passphrase of words from the English word list. Every draw comes from the
// platform's cryptographic generator, without bias: a random number outside
// the largest multiple of the count is drawn again.
#pragma once

#include <windows.h>

constexpr int kMinGeneratedLength = 8;
constexpr int kMaxGeneratedLength = 64;
constexpr int kDefaultGeneratedLength = 20;
constexpr int kMinPassphraseWords = 4;
constexpr int kMaxPassphraseWords = 8;
constexpr int kDefaultPassphraseWords = 6;

// The characters a generated password is drawn from, one string per class:
// capitals, small letters, digits, symbols. No blank, quote, backslash or
// back-tick, which other programs' fields and scripts tend to take apart.
constexpr int kPasswordClassCount = 4;
constexpr const wchar_t* kPasswordClasses[kPasswordClassCount] = {
    L"ABCDEFGHIJKLMNOPQRSTUVWXYZ", L"abcdefghijklmnopqrstuvwxyz", L"0123456789", L"!#$%&()*+-./:;<=>?@[]^_{}~"};
// The characters that are easily taken for one another, left out on request.
constexpr const wchar_t* kLookAlikeCharacters = L"0Oo1lI";
// What may stand between the words of a passphrase.
constexpr wchar_t kPassphraseSeparators[] = {L'-', L'_', L'.', L' '};
constexpr int kPassphraseSeparatorCount = 4;

enum class GeneratorMode { kCharacters = 0, kPassphrase = 1 };

struct GeneratorChoices {
  GeneratorMode mode = GeneratorMode::kCharacters;
  int length = kDefaultGeneratedLength;  // kMinGeneratedLength .. kMaxGeneratedLength
  unsigned classes = 0xF;                // bit i: kPasswordClasses[i] is drawn from
  bool leaveOutLookAlikes = false;
  int words = kDefaultPassphraseWords;  // kMinPassphraseWords .. kMaxPassphraseWords
  int separator = 0;                    // index into kPassphraseSeparators
};

// Whether each figure of `choices` lies within its range (and at least one
// class is chosen in the character mode).
bool AreValidChoices(const GeneratorChoices& choices);

// The characters of class `index` as the choices leave it (look-alikes
// taken out on request), with its NUL; the count without it.
int ClassCharacters(const GeneratorChoices& choices, int index, wchar_t (&characters)[32]);
// How many characters the chosen classes hold together.
int AlphabetSize(const GeneratorChoices& choices);

// The English word list of passphrases (ui/passphrase_words.h is made from it
// at build time): how many words, and the word at `index`.
int PassphraseWordCount();
const char* PassphraseWord(int index);

// The entropy of a generated password in bits, exactly as the choices give
// it: log2 of how many passwords can come out, each equally likely. In the
// character mode those are the length's strings over the alphabet that hold
// a character of every chosen class (counted by inclusion and exclusion), in
// the passphrase mode words × log2(word count). 0 for invalid choices.
double EntropyBits(const GeneratorChoices& choices);

// The longest password the choices can make, and a buffer for one.
constexpr int kMaxGeneratedText = kMaxPassphraseWords * 8 + kMaxPassphraseWords - 1;
struct GeneratedPassword {
  GeneratedPassword() = default;
  ~GeneratedPassword() { ::SecureZeroMemory(text, sizeof text); }
  GeneratedPassword(const GeneratedPassword&) = delete;
  GeneratedPassword& operator=(const GeneratedPassword&) = delete;
  wchar_t text[kMaxGeneratedText + 1] = {};
};

// Writes a new password into `password`. False when the generator failed or
// the choices are invalid; `password` is then empty.
bool GeneratePassword(const GeneratorChoices& choices, GeneratedPassword& password);

// The source of random bytes: BCryptGenRandom's system generator unless a
// test put another in place. Returns the one it replaced.
using RandomBytesSource = bool (*)(unsigned char* bytes, ULONG count);
RandomBytesSource SetRandomBytesSource(RandomBytesSource source);

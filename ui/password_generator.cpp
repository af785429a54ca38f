#include "ui/password_generator.h"

#include <bcrypt.h>

#include <cmath>
#include <cstdint>
#include <cwchar>

namespace {

bool SystemRandomBytes(unsigned char* bytes, ULONG count) {
  return BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes, count, BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

RandomBytesSource g_randomBytes = &SystemRandomBytes;

// Random bytes from the source, fetched a block at a time and overwritten
// once used or let go.
class CRandomBytes {
 public:
  CRandomBytes() = default;
  ~CRandomBytes() { ::SecureZeroMemory(m_bytes, sizeof m_bytes); }
  CRandomBytes(const CRandomBytes&) = delete;
  CRandomBytes& operator=(const CRandomBytes&) = delete;

  bool Next(unsigned char& byte) {
    if (m_next == sizeof m_bytes) {
      if (!g_randomBytes(m_bytes, sizeof m_bytes)) return false;
      m_next = 0;
    }
    byte = m_bytes[m_next];
    m_bytes[m_next++] = 0;
    return true;
  }

 private:
  unsigned char m_bytes[64] = {};
  unsigned m_next = sizeof m_bytes;
};

// A number in 0 .. count-1, each equally likely: four bytes make a number
// below 2^32, and one at or above the largest multiple of count is drawn
// again, so that no number gets the remainder's extra chance.
bool Draw(CRandomBytes& random, std::uint32_t count, std::uint32_t& value) {
  const std::uint64_t range = std::uint64_t{1} << 32;
  const std::uint64_t limit = range - range % count;
  std::uint64_t number = 0;
  do {
    number = 0;
    for (int i = 0; i < 4; ++i) {
      unsigned char byte = 0;
      if (!random.Next(byte)) return false;
      number = (number << 8) | byte;
    }
  } while (number >= limit);
  value = static_cast<std::uint32_t>(number % count);
  number = 0;
  return true;
}

// Far more tries than a working generator needs: at the shortest length
// with every class chosen and the look-alikes left out, a little over half
// of the drawn passwords lack a class and are drawn again.
constexpr int kMaxTries = 1000;

bool DrawCharacters(const GeneratorChoices& choices, GeneratedPassword& password) {
  wchar_t alphabet[128] = {};
  int classOf[128] = {};
  int size = 0;
  for (int i = 0; i < kPasswordClassCount; ++i) {
    if (!(choices.classes & (1u << i))) continue;
    wchar_t characters[32];
    const int count = ClassCharacters(choices, i, characters);
    for (int c = 0; c < count; ++c) {
      classOf[size] = i;
      alphabet[size++] = characters[c];
    }
  }
  CRandomBytes random;
  // Drawn whole and drawn again when a chosen class is missing: every
  // password that holds all of them stays equally likely.
  for (int tries = 0; tries < kMaxTries; ++tries) {
    unsigned held = 0;
    for (int i = 0; i < choices.length; ++i) {
      std::uint32_t index = 0;
      if (!Draw(random, static_cast<std::uint32_t>(size), index)) return false;
      password.text[i] = alphabet[index];
      held |= 1u << classOf[index];
      index = 0;
    }
    password.text[choices.length] = L'\0';
    if (held == choices.classes) return true;
  }
  return false;
}

bool DrawWords(const GeneratorChoices& choices, GeneratedPassword& password) {
  CRandomBytes random;
  const int count = PassphraseWordCount();
  int at = 0;
  for (int w = 0; w < choices.words; ++w) {
    std::uint32_t index = 0;
    if (!Draw(random, static_cast<std::uint32_t>(count), index)) return false;
    if (w > 0) password.text[at++] = kPassphraseSeparators[choices.separator];
    for (const char* c = PassphraseWord(static_cast<int>(index)); *c; ++c) {
      password.text[at++] = static_cast<wchar_t>(*c);
    }
    index = 0;
  }
  password.text[at] = L'\0';
  return true;
}

}  // namespace

bool AreValidChoices(const GeneratorChoices& choices) {
  switch (choices.mode) {
    case GeneratorMode::kCharacters:
      return choices.length >= kMinGeneratedLength && choices.length <= kMaxGeneratedLength && choices.classes != 0 &&
             choices.classes < (1u << kPasswordClassCount);
    case GeneratorMode::kPassphrase:
      return choices.words >= kMinPassphraseWords && choices.words <= kMaxPassphraseWords && choices.separator >= 0 &&
             choices.separator < kPassphraseSeparatorCount;
  }
  return false;
}

int ClassCharacters(const GeneratorChoices& choices, int index, wchar_t (&characters)[32]) {
  int count = 0;
  for (const wchar_t* c = kPasswordClasses[index]; *c; ++c) {
    if (choices.leaveOutLookAlikes && std::wcschr(kLookAlikeCharacters, *c)) continue;
    characters[count++] = *c;
  }
  characters[count] = L'\0';
  return count;
}

int AlphabetSize(const GeneratorChoices& choices) {
  int size = 0;
  for (int i = 0; i < kPasswordClassCount; ++i) {
    wchar_t characters[32];
    if (choices.classes & (1u << i)) size += ClassCharacters(choices, i, characters);
  }
  return size;
}

double EntropyBits(const GeneratorChoices& choices) {
  if (!AreValidChoices(choices)) return 0;
  if (choices.mode == GeneratorMode::kPassphrase) {
    return choices.words * std::log2(static_cast<double>(PassphraseWordCount()));
  }
  int sizes[kPasswordClassCount] = {};
  for (int i = 0; i < kPasswordClassCount; ++i) {
    wchar_t characters[32];
    if (choices.classes & (1u << i)) sizes[i] = ClassCharacters(choices, i, characters);
  }
  const long double n = AlphabetSize(choices);
  // The strings that miss every class of a set T number (n - |T's characters|)^length;
  // those holding every chosen class are the sum over the sets T of the chosen
  // classes of (-1)^|T| times that, here divided by n^length.
  long double share = 0;
  for (unsigned t = 0; t < (1u << kPasswordClassCount); ++t) {
    if ((t & choices.classes) != t) continue;
    int missing = 0;
    int sign = 1;
    for (int i = 0; i < kPasswordClassCount; ++i) {
      if (t & (1u << i)) {
        missing += sizes[i];
        sign = -sign;
      }
    }
    share += sign * std::pow(1.0L - missing / n, static_cast<long double>(choices.length));
  }
  return static_cast<double>(choices.length * std::log2(n) + std::log2(share));
}

bool GeneratePassword(const GeneratorChoices& choices, GeneratedPassword& password) {
  const bool made =
      AreValidChoices(choices) &&
      (choices.mode == GeneratorMode::kCharacters ? DrawCharacters(choices, password) : DrawWords(choices, password));
  if (!made) ::SecureZeroMemory(password.text, sizeof password.text);
  return made;
}

RandomBytesSource SetRandomBytesSource(RandomBytesSource source) {
  const RandomBytesSource before = g_randomBytes;
  g_randomBytes = source;
  return before;
}

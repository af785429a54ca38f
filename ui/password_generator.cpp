#include "ui/password_generator.h"

#include <windows.h>

#include <bcrypt.h>

#include <cwchar>

namespace {

// Random bytes from the system's generator, fetched a block at a time and
// overwritten once used or let go.
class CRandomBytes {
 public:
  CRandomBytes() = default;
  ~CRandomBytes() { ::SecureZeroMemory(m_bytes, sizeof m_bytes); }
  CRandomBytes(const CRandomBytes&) = delete;
  CRandomBytes& operator=(const CRandomBytes&) = delete;

  bool Next(unsigned char& byte) {
    if (m_next == sizeof m_bytes) {
      if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, m_bytes, sizeof m_bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
        return false;
      }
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

// A number in 0 .. count-1, each equally likely (count at most 256): a byte
// at or above the largest multiple of count is drawn again, so that no
// number gets the remainder's extra chance.
bool Draw(CRandomBytes& random, unsigned count, unsigned& value) {
  const unsigned limit = 256 - 256 % count;
  unsigned char byte = 0;
  do {
    if (!random.Next(byte)) return false;
  } while (byte >= limit);
  value = byte % count;
  byte = 0;
  return true;
}

// Which classes of kPasswordClasses the password holds, one bit each.
unsigned ClassesHeld(const wchar_t* password) {
  unsigned held = 0;
  for (const wchar_t* c = password; *c; ++c) {
    for (unsigned i = 0; i < 4; ++i) {
      if (std::wcschr(kPasswordClasses[i], *c)) held |= 1u << i;
    }
  }
  return held;
}

// Far more tries than a working generator needs: about one password in
// four lacks a class and is drawn again.
constexpr int kMaxTries = 1000;

}  // namespace

bool GeneratePassword(wchar_t (&password)[kGeneratedPasswordLength + 1]) {
  wchar_t alphabet[128] = {};
  unsigned size = 0;
  for (const wchar_t* characters : kPasswordClasses) {
    for (const wchar_t* c = characters; *c; ++c) alphabet[size++] = *c;
  }
  CRandomBytes random;
  // Drawn whole and drawn again when a class is missing: every password
  // that holds all four classes stays equally likely.
  for (int tries = 0; tries < kMaxTries; ++tries) {
    for (int i = 0; i < kGeneratedPasswordLength; ++i) {
      unsigned index = 0;
      if (!Draw(random, size, index)) {
        ::SecureZeroMemory(password, sizeof password);
        return false;
      }
      password[i] = alphabet[index];
    }
    password[kGeneratedPasswordLength] = L'\0';
    if (ClassesHeld(password) == 0xF) return true;
  }
  ::SecureZeroMemory(password, sizeof password);
  return false;
}

// The passphrase words, from the table made at build time.
#include "passphrase_words.h"
#include "ui/password_generator.h"

int PassphraseWordCount() { return static_cast<int>(sizeof kPassphraseWords / sizeof kPassphraseWords[0]); }

const char* PassphraseWord(int index) { return kPassphraseWords[index]; }

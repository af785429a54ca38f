// What an estimate of guesses means for a copied vault file: the file can be
// tested offline, and one gaming graphics card tries some 10^10 passwords a
// second against its key (one MD5 digest and one page's decryption each).
// The classes and times the password dialogs put into words.
#pragma once

// Guesses a second, as a power of ten.
constexpr double kLog10GuessesPerSecond = 10;
// Below this many guesses (minutes for such a card) a login password is
// taken only after a question.
constexpr double kLog10WeakLoginPassword = 12;

enum class StrengthClass { kVeryWeak, kWeak, kFair, kStrong, kVeryStrong };

// How long the guessing takes, rounded to what a person reads at a glance.
enum class CrackTime { kSeconds, kMinutes, kHours, kDays, kMonths, kYears, kCenturies };

// kVeryWeak below kLog10WeakLoginPassword; then within a day, within a
// year, within a hundred years; kVeryStrong beyond.
StrengthClass StrengthClassOf(double log10Guesses);
CrackTime CrackTimeOf(double log10Guesses);

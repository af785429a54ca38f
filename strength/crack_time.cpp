/*
 * Sorts a guess count, given as a power of ten, into a strength class or a rough duration by
 * comparing logarithms of seconds, so even huge estimates never have to be raised back to a number
 * that could overflow.
 */
#include "strength/crack_time.h"

#include <cmath>

namespace {

constexpr double kMinute = 60;
constexpr double kHour = 60 * kMinute;
constexpr double kDay = 24 * kHour;
constexpr double kMonth = 30 * kDay;
constexpr double kYear = 365.25 * kDay;

// The seconds the guesses take, as a power of ten.
double Log10Seconds(double log10Guesses) { return log10Guesses - kLog10GuessesPerSecond; }

}  // namespace

StrengthClass StrengthClassOf(double log10Guesses) {
  // Tested on guesses, not time: 10^12 guesses last 100 seconds, so kWeak starts there.
  if (log10Guesses < kLog10WeakLoginPassword) return StrengthClass::kVeryWeak;
  const double seconds = Log10Seconds(log10Guesses);
  if (seconds < std::log10(kDay)) return StrengthClass::kWeak;
  // For example, 17 gives 7, between 4.94 (a day) and 7.50 (a year): kFair.
  if (seconds < std::log10(kYear)) return StrengthClass::kFair;
  if (seconds < std::log10(100 * kYear)) return StrengthClass::kStrong;
  return StrengthClass::kVeryStrong;
}

CrackTime CrackTimeOf(double log10Guesses) {
  const double seconds = Log10Seconds(log10Guesses);
  // Less than a second gives a negative logarithm and lands here too.
  if (seconds < std::log10(kMinute)) return CrackTime::kSeconds;
  if (seconds < std::log10(kHour)) return CrackTime::kMinutes;
  if (seconds < std::log10(kDay)) return CrackTime::kHours;
  if (seconds < std::log10(kMonth)) return CrackTime::kDays;
  if (seconds < std::log10(kYear)) return CrackTime::kMonths;
  if (seconds < std::log10(100 * kYear)) return CrackTime::kYears;
  return CrackTime::kCenturies;
}

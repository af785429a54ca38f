// strength_bench: the time one strength estimate takes, for the kinds of
// password the dialogs (one estimate a keystroke) and a report over every
// stored record (one a record) measure: short and long, ASCII and Chinese,
// with and without a record's own texts, and the longest text a cell holds.
#include "bench/bench_clock.h"
#include "strength/password_strength.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A password of `length` characters cycling through `alphabet` (UTF-8, one
// character per `step` bytes).
std::string Cycle(const std::string& alphabet, std::size_t step, std::size_t length) {
  std::string out;
  for (std::size_t i = 0; i < length; ++i) out += alphabet.substr((i * 7 % (alphabet.size() / step)) * step, step);
  return out;
}

void Time(const char* what, const std::string& password, const std::vector<std::string>& own, int rounds) {
  double guesses = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) guesses += EstimatePasswordStrength(password, own).log10Guesses;
  const double ms = msSince(start);
  std::printf("%-44s %8.1f us an estimate (10^%.1f guesses)\n", what, ms * 1000 / rounds, guesses / rounds);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
  const std::string ascii = "aZ3$kQ9!mW7#pL5@xR2%tY8^bN4&cV6*";
  const std::string chinese = "\xe7\xab\xb9\xe5\xbd\xb1\xe6\xb8\x85\xe9\xa3\x8e\xe6\x98\x8e\xe6\x9c\x88";
  const std::vector<std::string> own{"\xe5\xb7\xa5\xe5\x95\x86\xe9\x93\xb6\xe8\xa1\x8c", "zhangsan@example.com"};
  Time("woaini1314", "woaini1314", {}, rounds);
  Time("8 ASCII characters", Cycle(ascii, 1, 8), {}, rounds);
  Time("16 ASCII characters", Cycle(ascii, 1, 16), {}, rounds);
  Time("32 ASCII characters", Cycle(ascii, 1, 32), {}, rounds);
  Time("32 ASCII characters, a record's own texts", Cycle(ascii, 1, 32), own, rounds);
  Time("32 Chinese characters", Cycle(chinese, 3, 32), {}, rounds);
  Time("1,000 ASCII characters (a cell's most)", Cycle(ascii, 1, 1000), own, rounds / 100 + 1);
  return 0;
}

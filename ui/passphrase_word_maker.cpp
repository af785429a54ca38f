// Writes the table of passphrase words from zxcvbn's English word list (one
// word a line, the most frequent first): the words of 3 to 8 small letters
// a-z, each once, in the list's order, at most kMaxWords of them. Run on the
// build machine: passphrase_word_maker WORDS.TXT HEADER.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The most frequent 2^13 words: plain, known words, 13 bits each.
constexpr std::size_t kMaxWords = 8192;

bool IsPassphraseWord(const std::string& word) {
  if (word.size() < 3 || word.size() > 8) return false;
  for (char c : word) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: passphrase_word_maker WORDS.TXT HEADER\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "r");
  if (in == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<std::string> words;
  std::set<std::string> seen;
  char line[256];
  while (words.size() < kMaxWords && std::fgets(line, sizeof line, in)) {
    // The first field of the line: a list with counts after the word keeps them apart by blanks.
    std::string word(line, std::strcspn(line, " \t\r\n"));
    if (IsPassphraseWord(word) && seen.insert(word).second) words.push_back(word);
  }
  std::fclose(in);
  if (words.size() < 1024) {
    std::fprintf(stderr, "passphrase_word_maker: only %zu words in %s\n", words.size(), argv[1]);
    return 1;
  }
  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  std::fprintf(out,
               "// Made by passphrase_word_maker from zxcvbn's English word list: do not edit.\n"
               "#pragma once\n\n"
               "constexpr const char* kPassphraseWords[] = {\n");
  for (const std::string& word : words) std::fprintf(out, "    \"%s\",\n", word.c_str());
  std::fprintf(out, "};\n");
  return std::fclose(out) == 0 ? 0 : 1;
}

// What the engine-level benchmarks (backups, restore, rescue) share: a vault
// of numbered records made straight through the engine, and the figures of
// a step over its rounds.
#pragma once

#include <string>
#include <vector>

// A new vault at path under key, with marker and n records ("site i",
// "useri@example.com", a password of its own each) in one transaction.
// Ends the benchmark `bench` with a message when any step fails.
void fillBenchVault(const char* bench, const std::string& path, const std::string& key, const std::string& marker,
                    int n);

// A step's times over its rounds, printed as its mean, best and worst.
struct Figures {
  std::vector<double> ms;
  void add(double value) { ms.push_back(value); }
  void print(const char* step) const;
};

#include "store/password_report.h"

#include "base/secure_wipe.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <string>
#include <system_error>
#include <thread>

namespace {

// The judging shares a long list among at most this many threads, each
// with at least so many records.
constexpr std::size_t kMostJudgingThreads = 8;
constexpr std::size_t kLeastRecordsAThread = 500;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameAt(const std::string& password, std::size_t at, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (LowerAscii(password[at + i]) != LowerAscii(text[i])) return false;
  }
  return true;
}

// The weak passwords among records [begin, end), in their order.
void JudgeStrength(const std::vector<VaultRecord>& records, std::size_t begin, std::size_t end,
                   std::vector<PasswordFinding>* findings) {
  // The record's own texts, the estimate's user dictionary, wiped after
  // each estimate.
  std::vector<std::string> ownTexts;
  ownTexts.reserve(2);
  for (std::size_t i = begin; i < end; ++i) {
    const VaultRecord& r = records[i];
    if (r.password.empty()) continue;
    ownTexts.clear();
    if (!r.name.empty()) ownTexts.push_back(r.name);
    if (!r.userName.empty()) ownTexts.push_back(r.userName);
    const StrengthEstimate estimate = EstimatePasswordStrength(r.password, ownTexts);
    for (std::string& text : ownTexts) WipeString(text);
    if (estimate.score < kWeakestStrongScore) findings->push_back({i, PasswordFindingKind::kWeak, estimate.reason, 0});
  }
}

// The estimate is the judging's cost (some 100 microseconds a password):
// a long list is shared among threads, each judging a run of records into
// findings of its own, put together in the records' order.
void AddWeakFindings(const std::vector<VaultRecord>& records, std::vector<PasswordFinding>* findings) {
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t threads = std::min({cores, kMostJudgingThreads, records.size() / kLeastRecordsAThread + 1});
  if (threads <= 1) return JudgeStrength(records, 0, records.size(), findings);
  std::vector<std::vector<PasswordFinding>> parts(threads);
  std::vector<std::thread> running;
  running.reserve(threads);
  std::atomic<bool> outOfMemory{false};
  const std::size_t share = (records.size() + threads - 1) / threads;
  for (std::size_t t = 0; t < threads; ++t) {
    const std::size_t begin = std::min(records.size(), t * share);
    const std::size_t end = std::min(records.size(), begin + share);
    const auto judge = [&, t, begin, end] {
      try {
        JudgeStrength(records, begin, end, &parts[t]);
      } catch (const std::bad_alloc&) {
        outOfMemory = true;
      }
    };
    try {
      running.emplace_back(judge);
    } catch (const std::system_error&) {
      judge();  // no thread to be had: judged here
    }
  }
  for (std::thread& thread : running) thread.join();
  if (outOfMemory) throw std::bad_alloc();
  for (const std::vector<PasswordFinding>& part : parts) findings->insert(findings->end(), part.begin(), part.end());
}

void AddReusedFindings(const std::vector<VaultRecord>& records, std::vector<PasswordFinding>* findings) {
  // The records with a password, sorted by it: the passwords are compared
  // where they stand, never copied. Equal ones stay in the records' order.
  std::vector<std::size_t> order;
  order.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!records[i].password.empty()) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return records[a].password < records[b].password; });
  // Each run of one password longer than one record: its first place in order and its length.
  struct Run {
    std::size_t begin, length;
  };
  std::vector<Run> runs;
  for (std::size_t begin = 0; begin < order.size();) {
    std::size_t end = begin + 1;
    while (end < order.size() && records[order[end]].password == records[order[begin]].password) ++end;
    if (end - begin > 1) runs.push_back({begin, end - begin});
    begin = end;
  }
  std::sort(runs.begin(), runs.end(), [&](const Run& a, const Run& b) { return order[a.begin] < order[b.begin]; });
  for (const Run& run : runs) {
    for (std::size_t k = 0; k < run.length; ++k) {
      findings->push_back(
          {order[run.begin + k], PasswordFindingKind::kReused, StrengthReason::kNone, static_cast<int>(run.length)});
    }
  }
}

}  // namespace

bool PasswordHoldsText(const std::string& password, const std::string& text) {
  if (text.empty() || text.size() > password.size()) return false;
  if (text.size() == password.size()) return SameAt(password, 0, text);
  if (text.size() < kShortestOwnTextInside) return false;
  for (std::size_t at = 0; at + text.size() <= password.size(); ++at) {
    if (SameAt(password, at, text)) return true;
  }
  return false;
}

std::vector<PasswordFinding> JudgePasswords(const std::vector<VaultRecord>& records) {
  std::vector<PasswordFinding> findings;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].password.empty()) findings.push_back({i, PasswordFindingKind::kEmpty, StrengthReason::kNone, 0});
  }
  AddWeakFindings(records, &findings);
  AddReusedFindings(records, &findings);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const VaultRecord& r = records[i];
    if (PasswordHoldsText(r.password, r.userName) || PasswordHoldsText(r.password, r.name)) {
      findings.push_back({i, PasswordFindingKind::kHoldsOwnText, StrengthReason::kNone, 0});
    }
  }
  return findings;
}

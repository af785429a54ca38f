#include "store/password_report.h"

#include "base/secure_wipe.h"

#include <algorithm>
#include <string>

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameAt(const std::string& password, std::size_t at, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (LowerAscii(password[at + i]) != LowerAscii(text[i])) return false;
  }
  return true;
}

void AddWeakFindings(const std::vector<VaultRecord>& records, std::vector<PasswordFinding>* findings) {
  // The record's own texts, the estimate's user dictionary, wiped after
  // each estimate.
  std::vector<std::string> ownTexts;
  ownTexts.reserve(2);
  for (std::size_t i = 0; i < records.size(); ++i) {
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

// The password report's judging: the records' passwords in, what is wrong
// with them out. A finding names its record by its place in the list given
// and never holds a password; the judging makes no copy of one beyond what
// the strength estimate makes (and wipes) itself.
#pragma once

#include "store/new_vault.h"
#include "strength/password_strength.h"

#include <cstddef>
#include <vector>

enum class PasswordFindingKind {
  kEmpty,        // no password at all
  kWeak,         // the estimate's score is 0, 1 or 2
  kReused,       // another record has the same password
  kHoldsOwnText  // the password is the record's user name or name, or contains it
};

struct PasswordFinding {
  std::size_t record;  // the record's index in the list judged
  PasswordFindingKind kind;
  StrengthReason reason;  // kWeak: why it is weak (otherwise kNone)
  int sharedBy;           // kReused: how many records have this password (otherwise 0)
};

// The highest score that counts as weak.
constexpr int kWeakestStrongScore = 3;
// A user name or name shorter than this (in UTF-8 bytes) counts only when
// the password equals it: one or two letters inside a password do not make
// it guessable, and would flag nearly every record. One Chinese character
// is three bytes.
constexpr std::size_t kShortestOwnTextInside = 3;

// Whether the password equals the text or contains it (ASCII letters in any
// case; an empty text never counts).
bool PasswordHoldsText(const std::string& password, const std::string& text);

// Every finding over the records, ordered by kind (as the enum lists them),
// then by the records' order; the records of one reused password stand
// together, the groups in the order of their first record. An empty
// password is only kEmpty: it is neither judged weak nor counted as reused.
// A long list is judged on several threads at once. Out of memory it
// throws std::bad_alloc.
std::vector<PasswordFinding> JudgePasswords(const std::vector<VaultRecord>& records);

// The store's connection belongs to one thread at a time, the thread that
// holds it: the one that opened it, or one it was lent to. Every use of it
// checks that the calling thread holds it (with ZARVIK_CHECKS set: every
// build of this project, tests included), and on any other thread the
// process ends at once (base/checks.h). A read on a thread of its own
// therefore borrows the connection, and while it is lent the lending
// thread cannot use it unnoticed.
#pragma once

#include <thread>

class ConnectionLoan {
 public:
  // On the thread that holds the connection: it holds it no more, and no
  // thread does until the borrower takes it.
  ConnectionLoan();
  // On the lending thread, after the borrower has given the connection back
  // (the borrowing thread has ended): the lending thread holds it again.
  ~ConnectionLoan();
  ConnectionLoan(const ConnectionLoan&) = delete;
  ConnectionLoan& operator=(const ConnectionLoan&) = delete;

  // On the borrowing thread, before its first use of the connection: it
  // holds it from now on.
  void Take();
  // On the borrowing thread, after its last use: no thread holds it until
  // the loan ends.
  void GiveBack();

 private:
  std::thread::id m_lender;
};

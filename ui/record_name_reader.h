// The records' row ids and names, read from the store for the record list.
// Read alongside, the store's read runs on a thread of its own while the
// window's thread takes the records read so far, batch after batch: a long
// list then fills while the file is still being read and decrypted. The
// reading thread borrows the store's connection for the read, so that the
// window's thread cannot use the store meanwhile unnoticed; it holds it
// again once Finish (or Next's end) has seen the read end.
#pragma once

#include "framework/cstring.h"
#include "store/connection_loan.h"
#include "store/password_store.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct ListedRecord {
  int rowId;
  CString name;
};

class CRecordNameReader {
 public:
  // Starts reading every record of store (none: no record, a complete
  // read). Alongside, the read runs on a thread of its own; otherwise it
  // runs here, to its end.
  CRecordNameReader(CPasswordStore* store, bool alongside);
  // Waits for the read's end; the names not taken are wiped.
  ~CRecordNameReader();
  CRecordNameReader(const CRecordNameReader&) = delete;
  CRecordNameReader& operator=(const CRecordNameReader&) = delete;

  // The next records read, in store order, waiting for them; false once
  // the read has ended and every record was taken. The names batch held
  // before are wiped.
  bool Next(std::vector<ListedRecord>& batch);
  // Waits for the read's end and tells how it ended; the store's connection
  // is the calling thread's again.
  ReadOutcome Finish();

 private:
  // Wipes the names of a batch and empties it.
  static void Wipe(std::vector<ListedRecord>& batch);
  static void OnRecord(void* reader, int rowId, const char* name, int length);
  void Read(CPasswordStore* store);
  void HandOn();

  std::vector<ListedRecord> m_filling;  // read, not yet handed on (the reading thread's own)
  std::mutex m_lock;
  std::condition_variable m_handedOn;
  std::deque<std::vector<ListedRecord>> m_ready;  // under m_lock
  bool m_ended = false;                           // under m_lock
  ReadOutcome m_outcome = kReadComplete;          // set before m_ended
  std::unique_ptr<ConnectionLoan> m_loan;         // while the read runs alongside
  std::thread m_thread;
};

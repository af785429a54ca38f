/*
 * Read runs the store's read, whose callback OnRecord gathers names in m_filling; HandOn queues
 * each batch in m_ready under m_lock, and Next takes them out in order. With no thread, the
 * constructor completes the read and Next finds everything queued. Finish joins the thread, so it
 * needs no lock to read m_outcome.
 */
#include "ui/record_name_reader.h"

#include "store/text_convert.h"

#include <utility>

namespace {

// Records handed on at once: small enough that the list starts filling
// early, large enough that the lock is rarely taken.
constexpr size_t kBatchSize = 256;

}  // namespace

CRecordNameReader::CRecordNameReader(CPasswordStore* store, bool alongside) {
  // A batch never grows: no copy of its names is left behind in memory freed.
  m_filling.reserve(kBatchSize);
  if (alongside && store) {
    // Made before the thread starts, because Read tests m_loan at once.
    m_loan = std::make_unique<ConnectionLoan>();
    m_thread = std::thread(&CRecordNameReader::Read, this, store);
  } else {
    Read(store);
  }
}

CRecordNameReader::~CRecordNameReader() {
  // Until the join, the reading thread may still change m_filling and m_ready.
  Finish();
  Wipe(m_filling);
  for (std::vector<ListedRecord>& batch : m_ready) Wipe(batch);
}

void CRecordNameReader::Read(CPasswordStore* store) {
  if (m_loan) m_loan->Take();
  const ReadOutcome outcome = store ? store->ReadRecordNames(OnRecord, this) : kReadComplete;
  if (m_loan) m_loan->GiveBack();
  // Queued before m_ended is set, or Next could end without it: of 600 records, OnRecord handed on
  // 512 and 88 go here.
  HandOn();
  std::lock_guard<std::mutex> hold(m_lock);
  m_outcome = outcome;
  m_ended = true;
  m_handedOn.notify_one();
}

void CRecordNameReader::OnRecord(void* context, int rowId, const char* name, int length) {
  CRecordNameReader* reader = static_cast<CRecordNameReader*>(context);
  reader->m_filling.push_back(ListedRecord{rowId, Utf8ToWide(name, length)});
  if (reader->m_filling.size() >= kBatchSize) reader->HandOn();
}

void CRecordNameReader::HandOn() {
  if (m_filling.empty()) return;
  std::vector<ListedRecord> batch;
  batch.swap(m_filling);
  m_filling.reserve(kBatchSize);
  std::lock_guard<std::mutex> hold(m_lock);
  m_ready.push_back(std::move(batch));
  m_handedOn.notify_one();
}

bool CRecordNameReader::Next(std::vector<ListedRecord>& batch) {
  Wipe(batch);
  std::unique_lock<std::mutex> hold(m_lock);
  m_handedOn.wait(hold, [this] { return m_ended || !m_ready.empty(); });
  // Batches queued before the read ended are still given out after it.
  if (m_ready.empty()) return false;
  batch.swap(m_ready.front());
  m_ready.pop_front();
  return true;
}

ReadOutcome CRecordNameReader::Finish() {
  if (m_thread.joinable()) m_thread.join();
  m_loan.reset();
  return m_outcome;
}

void CRecordNameReader::Wipe(std::vector<ListedRecord>& batch) {
  for (ListedRecord& record : batch) record.name.SecureEmpty();
  batch.clear();
}

#include "ui/record_name_reader.h"

#include "store/text_convert.h"

#include <cstdio>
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
    m_thread = std::thread(&CRecordNameReader::Read, this, store);
  } else {
    Read(store);
  }
}

CRecordNameReader::~CRecordNameReader() {
  Finish();
  Wipe(m_filling);
  for (std::vector<ListedRecord>& batch : m_ready) Wipe(batch);
}

void CRecordNameReader::Read(CPasswordStore* store) {
  const ReadOutcome outcome = store ? store->ReadRecordNames(OnRecord, this) : kReadComplete;
  HandOn();
  std::lock_guard<std::mutex> hold(m_lock);
  m_outcome = outcome;
  m_ended = true;
  m_handedOn.notify_one();
}

void CRecordNameReader::OnRecord(void* context, int count, const char* const* values, const int* lengths) {
  CRecordNameReader* reader = static_cast<CRecordNameReader*>(context);
  int rowId = 0;
  if (count < 1 || std::sscanf(values[0], "%d", &rowId) != 1) rowId = 0;
  reader->m_filling.push_back(ListedRecord{rowId, count < 2 ? CString() : Utf8ToWide(values[1], lengths[1])});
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
  if (m_ready.empty()) return false;
  batch.swap(m_ready.front());
  m_ready.pop_front();
  return true;
}

ReadOutcome CRecordNameReader::Finish() {
  if (m_thread.joinable()) m_thread.join();
  return m_outcome;
}

void CRecordNameReader::Wipe(std::vector<ListedRecord>& batch) {
  for (ListedRecord& record : batch) record.name.SecureEmpty();
  batch.clear();
}

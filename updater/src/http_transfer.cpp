/*
 * Wraps a libcurl easy handle in a multi handle so a caller can pull the response body piece by
 * piece, and runs a detached thread that reports transfer progress to a routine the caller gives.
 * PulledTransfer moves the transfer forward only when WaitForHeaders or Read call Step, and OnData
 * fills buffer_ during those steps. TransferProgressReporter and TransferProgressMonitor share a
 * TransferProgressBlock through a shared_ptr. The reporter writes bytes and elapsed time into it;
 * the monitor polls it every interval and calls the routine. End, or the destructor, tells the
 * monitor to stop.
 */
#include "detail/http_transfer.h"

#include <thread>

namespace zuvola::detail {
namespace {

// The monitor sleeps this long between looks at the block, so it calls the routine at most once
// per interval.
constexpr auto kProgressInterval = std::chrono::milliseconds(10);
// The longest a Step waits in curl_multi_poll, so a stalled transfer still hands control back to
// the caller's loop.
constexpr int kPollMs = 200;
// What the progress thread adds to the last elapsed time it reported, for the final report.
constexpr std::int64_t kFinalElapsedAllowanceMs = 50;

}  // namespace

// A failed multi init or add marks the transfer done at once, so WaitForHeaders and Read return
// without stepping.
PulledTransfer::PulledTransfer(CURL* easy, bool followsRedirects) : easy_(easy), multi_(curl_multi_init()) {
  headers_.Attach(easy_, followsRedirects);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &PulledTransfer::OnData);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  if (multi_ == nullptr || curl_multi_add_handle(multi_, easy_) != CURLM_OK) done_ = true;
}

// The easy handle is only detached, never cleaned up here, so easy_ stays with whoever passed it
// in.
PulledTransfer::~PulledTransfer() {
  if (multi_ != nullptr) {
    curl_multi_remove_handle(multi_, easy_);
    curl_multi_cleanup(multi_);
  }
}

// Appends every chunk and reports its full length as taken; a smaller return would make libcurl
// abort the transfer.
size_t PulledTransfer::OnData(char* data, size_t size, size_t count, void* self) {
  auto* transfer = static_cast<PulledTransfer*>(self);
  transfer->buffer_.append(data, size * count);
  return size * count;
}

// One round of work. A multi error, or no transfer left running, ends the transfer; otherwise it
// blocks up to kPollMs for activity so loops around Step do not spin.
void PulledTransfer::Step() {
  int running = 0;
  if (curl_multi_perform(multi_, &running) != CURLM_OK) {
    done_ = true;
    return;
  }
  if (running == 0) {
    done_ = true;
    return;
  }
  curl_multi_poll(multi_, nullptr, 0, kPollMs, nullptr);
}

// Returns false when the transfer ended before the header tracker saw the final header block.
bool PulledTransfer::WaitForHeaders() {
  while (!headers_.FinalBlockComplete() && !done_) Step();
  return headers_.FinalBlockComplete();
}

// Refills only once every buffered byte has been handed out, clearing first so the buffer holds
// only new data. With 10 bytes buffered and max 4, calls return 4, 4, 2, then step again; 0 comes
// back only when done and drained.
std::size_t PulledTransfer::Read(char* out, std::size_t max) {
  while (readPosition_ == buffer_.size() && !done_) {
    buffer_.clear();
    readPosition_ = 0;
    Step();
  }
  std::size_t count = std::min(max, buffer_.size() - readPosition_);
  buffer_.copy(out, count, readPosition_);
  readPosition_ += count;
  return count;
}

// With a null routine no block or thread exists, and every other method returns early on the empty
// block_.
TransferProgressReporter::TransferProgressReporter(TransferProgressRoutine routine, int userValue,
                                                   std::int64_t total) {
  if (routine == nullptr) return;
  block_ = std::make_shared<TransferProgressBlock>();
  block_->callbackAddress = routine;
  block_->callbackUserValue = userValue;
  block_->totalBytes = total;
  lastMeasure_ = std::chrono::steady_clock::now();
  // The thread holds its own shared_ptr, so the block lives on after the reporter is destroyed,
  // until the monitor returns.
  std::thread(TransferProgressMonitor, block_).detach();
}

TransferProgressReporter::~TransferProgressReporter() {
  if (block_ && !ended_) block_->senderEnded = true;
}

// elapsedMs adds up the time between updates; the first update counts from construction.
void TransferProgressReporter::MeasureElapsed() {
  auto now = std::chrono::steady_clock::now();
  block_->elapsedMs += std::chrono::duration_cast<std::chrono::milliseconds>(now - lastMeasure_).count();
  lastMeasure_ = now;
}

void TransferProgressReporter::SetDone(std::int64_t bytes) {
  if (!block_) return;
  block_->bytesDone = bytes;
  MeasureElapsed();
}

void TransferProgressReporter::AddDone(std::int64_t bytes) {
  if (!block_) return;
  block_->bytesDone += bytes;
  MeasureElapsed();
}

// The monitor reads the end signal from bytesDone; ended_ keeps the destructor from also setting
// senderEnded.
void TransferProgressReporter::End() {
  if (!block_ || ended_) return;
  block_->bytesDone = kTransferEndSignal;
  ended_ = true;
}

// Calls the routine only when bytesDone grew since the last report. The end signal is checked only
// when it did not grow. If the last elapsed reported was 1200, the final call passes total as both
// total and done, with 1250 as elapsed.
void TransferProgressMonitor(std::shared_ptr<TransferProgressBlock> block) {
  std::int64_t previous = 0;
  std::int64_t remembered = 0;
  while (true) {
    std::this_thread::sleep_for(kProgressInterval);
    std::int64_t done = block->bytesDone.load();
    std::int64_t total = block->totalBytes;
    if (done > previous) {
      previous = done;
      std::int64_t elapsed = block->elapsedMs.load();
      block->callbackAddress(block->callbackUserValue, &total, &done, &elapsed);
      remembered = elapsed + kFinalElapsedAllowanceMs;
    } else if (done == kTransferEndSignal) {
      block->callbackAddress(block->callbackUserValue, &total, &total, &remembered);
      return;
    } else if (block->senderEnded.load()) {
      return;
    }
  }
}

}  // namespace zuvola::detail

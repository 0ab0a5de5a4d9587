// The machinery under HttpClient: a transfer that the caller pulls forward step by step (send, then headers, then
// the body in reads of the caller's size), and the progress reporting that a transfer shares with its thread.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "detail/curl_common.h"
#include "updater/http_client.h"

namespace zuvola::detail {

// Drives one configured easy handle through a multi handle on the calling thread. The body is buffered only as
// far as one step of libcurl delivers it, so reading keeps pace with the network.
class PulledTransfer {
 public:
  PulledTransfer(CURL* easy, bool followsRedirects);
  ~PulledTransfer();
  PulledTransfer(const PulledTransfer&) = delete;
  PulledTransfer& operator=(const PulledTransfer&) = delete;

  // Runs until the final answer's headers are in or the transfer ended; true when the headers arrived.
  bool WaitForHeaders();
  // Copies up to max body bytes into out; 0 once the body is over (or the transfer failed).
  std::size_t Read(char* out, std::size_t max);
  const ResponseHeaderCollector& Headers() const { return headers_; }

 private:
  static size_t OnData(char* data, size_t size, size_t count, void* self);
  void Step();

  CURL* easy_;
  CURLM* multi_;
  ResponseHeaderCollector headers_;
  std::string buffer_;
  std::size_t readPosition_ = 0;
  bool done_ = false;
};

// The sender's side of a transfer's progress: starts the progress thread, counts bytes and elapsed time, and
// writes the end signal. A reporter destroyed without End tells the thread that the sender is gone.
class TransferProgressReporter {
 public:
  // Starts the progress thread when routine is given; otherwise every call does nothing.
  TransferProgressReporter(TransferProgressRoutine routine, int userValue, std::int64_t total);
  ~TransferProgressReporter();
  TransferProgressReporter(const TransferProgressReporter&) = delete;
  TransferProgressReporter& operator=(const TransferProgressReporter&) = delete;

  void SetDone(std::int64_t bytes);
  void AddDone(std::int64_t bytes);
  void End();

 private:
  void MeasureElapsed();

  std::shared_ptr<TransferProgressBlock> block_;
  std::chrono::steady_clock::time_point lastMeasure_;
  bool ended_ = false;
};

// The progress thread: every 10 ms it reports a grown bytesDone; at the end signal it reports once more with the
// total as the bytes done, and ends.
void TransferProgressMonitor(std::shared_ptr<TransferProgressBlock> block);

}  // namespace zuvola::detail

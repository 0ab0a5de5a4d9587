// The HTTP client of the downloads: one request at a time, header lines, a body sent in chunks, and the answer
// read into a file or into memory, with progress reported from a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zuvola {

// A progress routine: user value, then the addresses of the total, of the bytes done and of the elapsed
// milliseconds. It runs on the transfer's progress thread.
using TransferProgressRoutine = void (*)(int userValue, const std::int64_t* total, const std::int64_t* done,
                                         const std::int64_t* elapsedMs);

// The value of bytesDone that tells the progress thread that the transfer is over.
constexpr std::int64_t kTransferEndSignal = -768;

// What a transfer shares with its progress thread. The sender writes bytesDone and elapsedMs while the progress
// thread reads them, so both are atomic; the rest is fixed before the thread starts.
struct TransferProgressBlock {
  TransferProgressRoutine callbackAddress = nullptr;
  int callbackUserValue = 0;
  std::int64_t totalBytes = 0;
  std::atomic<std::int64_t> bytesDone{0};
  std::atomic<std::int64_t> elapsedMs{0};
  // Set when the sender stopped without the end signal; the progress thread then ends without a last report.
  std::atomic<bool> senderEnded{false};
};

namespace detail {
struct HttpRequestState;
}

// The address's host, port and scheme, kept while a connection is open.
struct HttpConnection {
  std::string host;
  int port = 80;
  bool secure = false;
};

// One client. Options keep program text; handles are owned and released by HttpClientClose.
struct HttpClient {
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  int platformSupported = 0;
  std::string proxy;
  std::string proxyUser;
  std::string proxyPassword;
  std::string serverUser;
  std::string serverPassword;
  // The response's status line and header lines, each ended by "\r\n", and the final "\r\n".
  std::string rawResponseHeaders;
  std::string cachedBody;
  // The reusable connection state (a libcurl easy handle); made by the first HttpClientOpen.
  void* sessionHandle = nullptr;
  std::unique_ptr<HttpConnection> connectionHandle;
  std::unique_ptr<detail::HttpRequestState> requestHandle;
  // Set by HttpClientSetTimeouts and forgotten by HttpClientClose; 0 keeps the default time-outs.
  long timeoutMs = 0;
};

// Address helpers over a full address such as "http://host:8080/a/b?x=1".
std::string UrlHost(std::string_view address, bool keepPort);
int UrlPort(std::string_view address);
std::string UrlPath(std::string_view address);

// The sizes in which a body of length bytes is handed over: the remainder of length / 2048 first (when not 0),
// then every full 2048-byte chunk.
std::vector<std::size_t> UploadChunkSizes(std::size_t length);

void HttpClientDestroy(HttpClient& client);
std::unique_ptr<HttpClient> HttpClientClone(const HttpClient& client);
// Sets an option of the open request. Supported: 63 (disable features) with 2 (redirects). Every other option,
// and any attempt to weaken certificate checks, is refused with false.
bool HttpClientSetOption(HttpClient& client, int optionId, std::uint32_t value);
int HttpClientSetProxy(HttpClient& client, std::string_view proxy, std::string_view user, std::string_view password);
// Resolve, connect, send and receive all get ms; 0 (or below) restores the defaults: one minute to connect, and
// thirty seconds in a row below 1 KB a second. False before the first HttpClientOpen.
bool HttpClientSetTimeouts(HttpClient& client, long ms);
int HttpClientSetServerCredentials(HttpClient& client, std::string_view user, std::string_view password);
// Opens a request; a timeoutMs of 0 or above is passed to HttpClientSetTimeouts, below 0 leaves the time-outs as
// they are. platformSupported on success, 0 on failure.
int HttpClientOpen(HttpClient& client, std::string_view verb, std::string_view address, long timeoutMs = -1);
bool HttpClientAddHeader(HttpClient& client, std::string_view name, std::string_view value);
void HttpClientAddHeaderLines(HttpClient& client, std::string_view text);
std::string HttpClientTextBefore(std::string_view text, std::string_view search, int start = 1,
                                 bool ignoreCase = false);
// Sends the request with the body and waits for the answer's headers. platformSupported when sent, else 0.
int HttpClientSend(HttpClient& client, std::string_view body, TransferProgressRoutine routine = nullptr,
                   int userValue = 0);
// Writes the answer's body into folder + fileName, whether or not the answer tells its length; progress is
// reported only when it has a "Content-Length" above 0. The caller's folder gets a trailing "/" when it lacked
// one. The body goes to the file in blocks of a fixed size, so a body of any size takes little memory. True when a
// file was created and everything received was written to it; a write that fails ends the download at once and
// removes the file, with the result false.
bool HttpClientSaveBodyToFile(HttpClient& client, std::string& folder, std::string_view fileName,
                              TransferProgressRoutine routine = nullptr, int userValue = 0);
// The same into the end of a file that the caller has open for writing and keeps open; a write that fails ends the
// download at once and empties the file, with the result false.
bool HttpClientSaveBodyToDescriptor(HttpClient& client, int file, TransferProgressRoutine routine = nullptr,
                                    int userValue = 0);
std::string HttpClientReadBody(HttpClient& client);
std::string HttpClientReadBodyToMemory(HttpClient& client);
// Response headers are found by their names without regard to letter case.
std::string HttpClientGetCookies(const HttpClient& client, std::string_view name, bool valueOnly = false,
                                 int cut = 0);
std::string HttpClientGetLocation(const HttpClient& client);
std::string HttpClientGetHeader(const HttpClient& client, std::string_view name);
int HttpClientClose(HttpClient& client);

}  // namespace zuvola

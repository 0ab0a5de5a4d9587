// What the web request and the HTTP client share over libcurl: the one-time global set-up, the options that every
// request carries, time-outs, the ordered list of request headers and the collector of response headers.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zuvola::detail {

// Initialises libcurl once for the whole process, from whichever thread asks first. False when it failed.
bool EnsureCurlReady();

struct CurlEasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

struct CurlListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

// A new easy handle, or nothing when libcurl is not usable.
CurlEasy NewCurlEasy();

// Options of every request: HTTP/1.1 (so that header names arrive as the server wrote them), only http and https
// (redirects included), no signals (requests run on any thread), certificate and host-name checks on, the
// certificate authorities of the settings, no proxy unless one is set later, and no proxy taken from the
// environment.
void ApplyCommonOptions(CURL* handle);

// Name resolution and connection must finish within ms, and a transfer that moves no byte for ms fails. A time of
// 0 or below means no time of the caller's own: the defaults apply.
void ApplyTimeouts(CURL* handle, long ms);

// The time-outs that apply when the caller gives none: one minute to connect, and thirty seconds in a row below
// 1 KB a second.
void ApplyDefaultTimeouts(CURL* handle);

// Request headers in the order they were first set. Setting a name that is present (letter case ignored)
// replaces its value in place; an empty value removes the header.
class RequestHeaderList {
 public:
  void Set(std::string_view name, std::string_view value);
  bool Has(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& Entries() const { return entries_; }
  // The list for CURLOPT_HTTPHEADER. libcurl's own "Accept" and "Content-Type" are suppressed unless the list
  // sets them, and "Expect" is never sent, so that only the headers set here (and the ones HTTP itself needs:
  // Host, Content-Length) go out.
  CurlList ToCurlList() const;

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

// Collects the header block of the final response (earlier blocks of redirects and interim answers are dropped).
class ResponseHeaderCollector {
 public:
  // Install on a handle as CURLOPT_HEADERFUNCTION with this object as CURLOPT_HEADERDATA.
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  void Attach(CURL* handle, bool followsRedirects);

  // The status line and the header lines, each ended by "\r\n", and the final "\r\n".
  std::string RawBlock() const;
  // The header lines only, each ended by "\r\n".
  std::string HeaderLines() const;
  // True once the block of the response that the transfer will deliver is complete.
  bool FinalBlockComplete() const { return finalComplete_; }

 private:
  bool followsRedirects_ = true;
  std::string statusLine_;
  std::vector<std::string> lines_;
  long statusCode_ = 0;
  bool hasLocation_ = false;
  bool finalComplete_ = false;
};

}  // namespace zuvola::detail

// The statistics page: one background GET of its address at every start, never shown and never waited for.
#include "app/detail/statistics_request.h"

#include <curl/curl.h>

#include <string>
#include <thread>

namespace zuvola::detail {

namespace {

// The page's body is not used; it is read and dropped.
size_t DropBody(char*, size_t size, size_t count, void*) { return size * count; }

void FetchOnce(const std::string& address) {
  CURL* handle = curl_easy_init();
  if (handle == nullptr) return;
  curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, DropBody);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, 60L);
  // An unreachable or failing page is of no concern to the program: the result is not looked at.
  curl_easy_perform(handle);
  curl_easy_cleanup(handle);
}

}  // namespace

void FetchStatisticsPageInBackground(const std::string& address) {
  if (address.empty()) return;
  // The library's global set-up is not thread-safe, so it runs here on the start-up thread before the request's
  // thread exists.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  std::thread(FetchOnce, address).detach();
}

}  // namespace zuvola::detail

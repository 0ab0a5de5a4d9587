#include "detail/curl_common.h"

#include <cstdlib>
#include <mutex>

#include "updater/network_settings.h"
#include "updater/web_text.h"

namespace zuvola::detail {
namespace {

constexpr long kDefaultConnectMs = 60000;
// Without a time-out of the caller's own, a transfer fails once it moves less than the floor for the whole idle
// time: a working server always sends more, while one that trickles a few bytes a second is given up on.
constexpr long kDefaultIdleMs = 30000;
constexpr long kDefaultLowSpeedFloor = 1024;

}  // namespace

bool EnsureCurlReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ready;
}

CurlEasy NewCurlEasy() {
  if (!EnsureCurlReady()) return nullptr;
  return CurlEasy(curl_easy_init());
}

void ApplyCommonOptions(CURL* handle) {
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(handle, CURLOPT_PROXY, "");
  // A proxy's answer to a tunnel request is not the server's answer and must not be taken for its headers.
  curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  std::string caFile = CurrentNetworkSettings().caFile;
  if (!caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.c_str());
}

void ApplyTimeouts(CURL* handle, long ms) {
  if (ms <= 0) {
    ApplyDefaultTimeouts(handle);
    return;
  }
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, ms);
  // libcurl measures a stalled transfer in whole seconds; a time-out below one second still allows one.
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, ms < 1000 ? 1L : (ms + 999) / 1000);
}

void ApplyDefaultTimeouts(CURL* handle) {
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, kDefaultConnectMs);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, kDefaultLowSpeedFloor);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kDefaultIdleMs / 1000);
}

void RequestHeaderList::Set(std::string_view name, std::string_view value) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (!EqualsIgnoringCase(it->first, name)) continue;
    if (value.empty()) {
      entries_.erase(it);
    } else {
      it->second = std::string(value);
    }
    return;
  }
  if (!value.empty() && !name.empty()) entries_.emplace_back(std::string(name), std::string(value));
}

bool RequestHeaderList::Has(std::string_view name) const {
  for (const auto& entry : entries_) {
    if (EqualsIgnoringCase(entry.first, name)) return true;
  }
  return false;
}

CurlList RequestHeaderList::ToCurlList() const {
  curl_slist* list = nullptr;
  auto append = [&list](const std::string& line) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (grown != nullptr) list = grown;
  };
  for (const auto& [name, value] : entries_) {
    // A line break inside a value would start a header of its own; it is cut off there.
    std::string safeValue = value.substr(0, value.find_first_of("\r\n"));
    append(name + ": " + safeValue);
  }
  for (const char* own : {"Accept", "Content-Type"}) {
    if (!Has(own)) append(std::string(own) + ":");
  }
  append("Expect:");
  return CurlList(list);
}

size_t ResponseHeaderCollector::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* collector = static_cast<ResponseHeaderCollector*>(self);
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.rfind("HTTP/", 0) == 0) {
    collector->statusLine_ = std::string(line);
    collector->lines_.clear();
    collector->hasLocation_ = false;
    collector->finalComplete_ = false;
    std::size_t blank = line.find(' ');
    collector->statusCode_ = blank == std::string_view::npos ? 0 : std::atol(std::string(line.substr(blank)).c_str());
  } else if (line.empty()) {
    bool interim = collector->statusCode_ < 200;
    // libcurl follows a non-empty Location from every 3xx answer, so such an answer is never the final one.
    bool followed = collector->followsRedirects_ && collector->hasLocation_ && collector->statusCode_ >= 300 &&
                    collector->statusCode_ < 400;
    collector->finalComplete_ = !interim && !followed;
  } else {
    if (EqualsIgnoringCase(HeaderNameOf(line), "Location") && !HeaderValueOf(line).empty()) {
      collector->hasLocation_ = true;
    }
    collector->lines_.emplace_back(line);
  }
  return size * count;
}

void ResponseHeaderCollector::Attach(CURL* handle, bool followsRedirects) {
  followsRedirects_ = followsRedirects;
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &ResponseHeaderCollector::OnHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
}

std::string ResponseHeaderCollector::HeaderLines() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\r\n";
  return text;
}

std::string ResponseHeaderCollector::RawBlock() const {
  if (statusLine_.empty()) return {};
  return statusLine_ + "\r\n" + HeaderLines() + "\r\n";
}

}  // namespace zuvola::detail

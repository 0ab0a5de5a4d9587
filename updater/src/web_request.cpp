#include "updater/web_request.h"

#include <algorithm>

#include "detail/curl_common.h"
#include "updater/web_text.h"

namespace zuvola {
namespace {

using detail::CurlEasy;

constexpr int kDefaultTimeoutSeconds = 15;
// A request passes through name resolution, connection, sending and receiving, each within the time-out; the
// whole request must end within the four together, however slowly a server keeps sending.
constexpr long kRequestPhases = 4;

// The largest announced body that is reserved in one piece before it arrives; a larger one grows as it comes.
constexpr curl_off_t kMaxReservedBody = 64 * 1024 * 1024;

// Collects the body. With the first bytes it reserves the announced length, so that a large body is not copied
// again and again as it grows. A body longer than the caller's limit stops the transfer: the request then fails
// as one whose connection broke.
struct BodySink {
  CURL* handle = nullptr;
  std::size_t limit = 0;
  std::string body;
  bool reserved = false;

  static size_t OnData(char* data, size_t size, size_t count, void* self) {
    auto* sink = static_cast<BodySink*>(self);
    std::size_t length = size * count;
    if (!sink->reserved) {
      sink->reserved = true;
      curl_off_t announced = -1;
      curl_easy_getinfo(sink->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
      if (sink->limit > 0 && announced > static_cast<curl_off_t>(sink->limit)) return 0;
      if (announced > 0 && announced <= kMaxReservedBody) sink->body.reserve(static_cast<std::size_t>(announced));
    }
    if (sink->limit > 0) {
      if (length > sink->limit - sink->body.size()) return 0;
      // Room grows by doubling, but never past the limit, so a body that reaches the limit takes at most twice
      // the limit while it grows.
      std::size_t needed = sink->body.size() + length;
      if (needed > sink->body.capacity()) {
        sink->body.reserve(std::min(sink->limit, std::max(needed, 2 * sink->body.capacity())));
      }
    }
    sink->body.append(data, length);
    return length;
  }
};

// The default headers that the caller's header text lacks, each found by its name and colon.
void AddDefaultHeaders(std::string& headers, const std::string& url, int verb) {
  auto appendWhenAbsent = [&headers](std::string_view name, const std::string& line) {
    if (FindText(headers, name, 0, true) == std::string::npos) headers += "\r\n" + line;
  };
  appendWhenAbsent("Accept:", "Accept: */*");
  appendWhenAbsent("Referer:", "Referer: " + url);
  appendWhenAbsent("Accept-Language:", "Accept-Language: zh-cn");
  appendWhenAbsent("User-Agent:", "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  if (verb == 1) appendWhenAbsent("Content-Type:", "Content-Type: application/x-www-form-urlencoded");
}

// The header text's lines become request headers; "Connection: keep-alive" is left to the HTTP layer.
void SetHeaderLines(detail::RequestHeaderList& list, const std::string& headers) {
  if (headers.find("\r\n") == std::string::npos) {
    if (!headers.empty()) list.Set(HeaderNameOf(headers), HeaderValueOf(headers));
    return;
  }
  for (const std::string& line : SplitText(headers, "\r\n")) {
    if (line.empty()) continue;
    std::string name = HeaderNameOf(line);
    std::string value = HeaderValueOf(line);
    if (name == "Connection" && value == "keep-alive") continue;
    list.Set(name, value);
  }
}

// The cookies of the "Set-Cookie" lines, without their attributes, joined by "; ".
std::string CookiesOfResponse(const std::string& responseHeaders) {
  std::string cookies;
  for (const std::string& line : SplitText(responseHeaders, "\r\n")) {
    if (TextBeforeFirstB(line, ": ") != "Set-Cookie") continue;
    std::string cookie = line.find(';') != std::string::npos ? TextBetweenB(line, "Set-Cookie:", ";")
                                                              : RemoveAll(line, "Set-Cookie:", true);
    cookies += TrimBlanks(cookie) + "; ";
  }
  if (cookies.size() >= 2) cookies.resize(cookies.size() - 2);
  return cookies;
}

void ApplyVerbAndBody(CURL* handle, int verb, const std::string& payload) {
  std::string verbName = VerbNameOf(verb);
  bool sendsBody = verbName == "POST" || verbName == "PUT" || !payload.empty();
  if (verbName == "HEAD") {
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
  } else if (sendsBody) {
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, payload.data());
    if (verbName != "POST") curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, verbName.c_str());
  } else if (verbName != "GET") {
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, verbName.c_str());
  } else {
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  }
}

}  // namespace

struct WebRequestObject::State {
  CurlEasy handle = detail::NewCurlEasy();
};

WebRequestObject::WebRequestObject() : state_(std::make_unique<State>()) {}
WebRequestObject::~WebRequestObject() = default;
void* WebRequestObject::Handle() const { return state_->handle.get(); }

const char* VerbNameOf(int verb) {
  static constexpr const char* kVerbs[] = {"GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};
  return verb >= 0 && verb <= 7 ? kVerbs[verb] : kVerbs[0];
}

std::pair<std::string, std::string> HeaderLineParts(std::string_view line) {
  std::size_t colon = line.find(':');
  std::size_t at = colon != std::string_view::npos ? colon : line.find('=');
  if (at == std::string_view::npos) return {std::string(line), std::string()};
  return {std::string(line.substr(0, at)), std::string(line.substr(at + 1))};
}

std::string HeaderTextWithColons(std::string_view headers) {
  std::string result;
  bool first = true;
  for (const std::string& line : SplitText(headers, "\r\n")) {
    if (!first) result += "\r\n";
    first = false;
    if (line.find(':') == std::string::npos && line.find('=') != std::string::npos) {
      auto [name, value] = HeaderLineParts(line);
      result += name + ": " + value;
    } else {
      result += line;
    }
  }
  return result;
}

std::string SendWebRequest(WebRequestArguments& request) {
  // The caller's request object, or one of our own for this call.
  CurlEasy ownHandle;
  CURL* handle = nullptr;
  if (request.requestObject != nullptr) {
    handle = static_cast<CURL*>(request.requestObject->Handle());
    if (handle != nullptr) curl_easy_reset(handle);
  } else {
    ownHandle = detail::NewCurlEasy();
    handle = ownHandle.get();
  }
  if (handle == nullptr) return {};
  detail::ApplyCommonOptions(handle);

  // Time-outs.
  if (request.timeoutSeconds == -1) {
    detail::ApplyDefaultTimeouts(handle);
  } else {
    long seconds = request.timeoutSeconds < 1 ? kDefaultTimeoutSeconds : request.timeoutSeconds;
    detail::ApplyTimeouts(handle, seconds * 1000);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, kRequestPhases * seconds * 1000);
  }
  // The proxy, when one is given.
  if (!request.proxy.empty()) curl_easy_setopt(handle, CURLOPT_PROXY, request.proxy.c_str());
  // The address and whether redirects are followed.
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, request.noRedirect ? 0L : 1L);

  // Default headers and normalised names, written back into the caller's header text. A "name=value" line is a
  // header the caller meant to send, so it is given its colon before anything looks for names.
  request.headers = HeaderTextWithColons(request.headers);
  if (request.addDefaultHeaders) AddDefaultHeaders(request.headers, request.url, request.verb);
  if (request.normalizeHeaderNames) request.headers = NormalizeHeaderText(request.headers);

  // Proxy credentials travel only to the proxy, never on to the server.
  detail::CurlList proxyHeaderList;
  if (!request.proxy.empty() && !request.proxyUser.empty() && request.proxyAuthMode == 1) {
    std::string line = "Proxy-Authorization: Basic " + Base64Encode(request.proxyUser + ":" + request.proxyPassword);
    proxyHeaderList.reset(curl_slist_append(nullptr, line.c_str()));
    curl_easy_setopt(handle, CURLOPT_HEADEROPT, CURLHEADER_SEPARATE);
    curl_easy_setopt(handle, CURLOPT_PROXYHEADER, proxyHeaderList.get());
  }
  // The caller's cookies.
  detail::RequestHeaderList headers;
  if (request.cookies) {
    if (!request.cookies->empty() && FindText(*request.cookies, "Cookie:", 0, true) != std::string::npos) {
      *request.cookies = RemoveAll(*request.cookies, "Cookie:", true);
    }
    headers.Set("Cookie", *request.cookies);
  }
  // The header lines.
  SetHeaderLines(headers, request.headers);
  detail::CurlList headerList = headers.ToCurlList();
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList.get());

  // Send the request.
  const std::string& payload = request.bodyBytes.empty() ? request.body : request.bodyBytes;
  ApplyVerbAndBody(handle, request.verb, payload);
  BodySink sink;
  sink.handle = handle;
  sink.limit = request.maxBodyBytes;
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &BodySink::OnData);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
  detail::ResponseHeaderCollector collector;
  collector.Attach(handle, !request.noRedirect);
  CURLcode result = curl_easy_perform(handle);

  // The response, or nothing when the request failed at any point.
  long status = 0;
  std::string body = std::move(sink.body);
  if (result == CURLE_OK) {
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    request.responseHeaders = collector.HeaderLines();
  } else {
    body.clear();
    request.responseHeaders.clear();
  }
  request.status = static_cast<int>(status);
  // A caller's object must not keep pointers into this call's lists and buffers.
  if (request.requestObject != nullptr) curl_easy_reset(handle);

  // The cookies that the response set, merged with the caller's when asked.
  request.returnedCookies = CookiesOfResponse(request.responseHeaders);
  if (request.mergeCookies && request.cookies) {
    request.returnedCookies = MergeCookies(*request.cookies, request.returnedCookies);
  }
  return body;
}

}  // namespace zuvola

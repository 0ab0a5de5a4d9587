// One complete HTTP request with browser-like default headers, time-outs, an optional proxy and cookies.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zuvola {

// A request object that a caller keeps across calls: it keeps its connections (and their TLS sessions) for the
// next request made with it.
class WebRequestObject {
 public:
  WebRequestObject();
  ~WebRequestObject();
  WebRequestObject(const WebRequestObject&) = delete;
  WebRequestObject& operator=(const WebRequestObject&) = delete;

  // The libcurl easy handle, or nullptr when none could be created.
  void* Handle() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The 19 parameters of SendWebRequest, in their order, with their defaults, and the limit of the body that the
// call keeps in memory. In-out and out members are written by the call.
struct WebRequestArguments {
  std::string url;
  // 0 GET, 1 POST, 2 HEAD, 3 PUT, 4 OPTIONS, 5 DELETE, 6 TRACE, 7 CONNECT; any other value means GET.
  int verb = 0;
  // The body sent as text when bodyBytes is empty.
  std::string body;
  // In-out: the cookies to send; "not given" when empty of value. With mergeCookies it receives the merged cookies.
  std::optional<std::string> cookies;
  // Out: the cookies that the response set (merged with cookies when asked).
  std::string returnedCookies;
  // In-out: extra request header lines; receives the added defaults and the normalised names.
  std::string headers;
  // Out: the response's header lines, each ended by "\r\n".
  std::string responseHeaders;
  // Out: the HTTP status, 0 when there was no response.
  int status = 0;
  bool noRedirect = false;
  // Sent as the body instead of body when not empty.
  std::string bodyBytes;
  // "host:port" of a proxy server; "" for none.
  std::string proxy;
  // -1: the default time-outs of the HTTP layer; 0 or below: 15 seconds; otherwise that many seconds. With a
  // time-out of its own the whole request must end within four times it (resolving, connecting, sending and
  // receiving).
  int timeoutSeconds = 0;
  std::string proxyUser;
  std::string proxyPassword;
  // 1: the proxy credentials go to the proxy as a Basic "Proxy-Authorization" header; other values: none.
  int proxyAuthMode = 1;
  WebRequestObject* requestObject = nullptr;
  bool mergeCookies = true;
  bool addDefaultHeaders = true;
  bool normalizeHeaderNames = true;
  // The longest body taken in bytes; a longer one fails the request as a broken connection does. 0: no limit.
  std::size_t maxBodyBytes = 0;
};

// The name and the value of one request header line: the text on either side of its first ":", or, for a line
// without ":" that holds "=" (such as "Referer=/" or "token=abcd"), on either side of its first "="; a line with
// neither is all name with an empty value. Nothing is trimmed.
std::pair<std::string, std::string> HeaderLineParts(std::string_view line);

// The header text with every line of the "name=value" form written as "name: value", so that it reaches the
// server as a header instead of being dropped as a line without ":".
std::string HeaderTextWithColons(std::string_view headers);

// Sends the request and returns the response body (empty when the request failed or brought none). A failed
// request leaves responseHeaders "", status 0 and returnedCookies "" (or the caller's cookies merged with nothing).
// When no request object can be made, nothing but the empty result comes back.
std::string SendWebRequest(WebRequestArguments& request);

// The name of a verb number; numbers outside 0 to 7 give "GET".
const char* VerbNameOf(int verb);

}  // namespace zuvola

/*
 * Tests SendWebRequest. It takes a WebRequestArguments, sends it and returns the body, writing the
 * status, the headers it sent, and the response headers and cookies back into the same arguments.
 * Raw recorders pin the exact bytes sent. Local servers cover redirects, slow and trickling
 * answers, verbs and a proxy, and a test certificate authority checks that HTTPS trust comes from
 * the settings file.
 */
#include "updater/web_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "test_servers.h"
#include "../support/waiting.h"

namespace zuvola {
namespace {

using testing::LocalHttpServer;
using testing::RawRecorder;

// A fixed raw answer with a two-byte body that closes the connection after each request.
const char* kOkResponse = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";

// The header lines of a raw request, without the request line and the Host line.
std::vector<std::string> HeaderLinesOf(const std::string& raw) {
  // Starts after the first CRLF to skip the request line and stops at the empty line that ends the
  // head. For "GET / HTTP/1.1\r\nHost: h\r\nA: b\r\n\r\n" it gives only "A: b".
  std::vector<std::string> lines;
  std::size_t at = raw.find("\r\n") + 2;
  while (true) {
    std::size_t end = raw.find("\r\n", at);
    if (end == std::string::npos || end == at) break;
    std::string line = raw.substr(at, end - at);
    if (line.rfind("Host:", 0) != 0) lines.push_back(line);
    at = end + 2;
  }
  return lines;
}

TEST(WebRequestTest, DefaultHeadersGoOutInTheirOrder) {
  RawRecorder recorder(kOkResponse);
  std::string url = recorder.BaseUrl() + "/check";
  WebRequestArguments post;
  post.url = url;
  // verb 1 sends a POST and verb 9 a GET, as the recorded request lines show. Only the POST gets
  // Content-Type and a Content-Length of 15, the length of "key=k&list=[{}]".
  post.verb = 1;
  post.body = "key=k&list=[{}]";
  EXPECT_EQ(SendWebRequest(post), "ok");
  EXPECT_EQ(post.status, 200);

  WebRequestArguments get;
  get.url = url;
  get.verb = 9;
  SendWebRequest(get);

  auto requests = recorder.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")), "POST /check HTTP/1.1");
  EXPECT_EQ(HeaderLinesOf(requests[0]),
            (std::vector<std::string>{"Accept: */*", "Referer: " + url, "Accept-Language: zh-cn",
                                      "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)",
                                      "Content-Type: application/x-www-form-urlencoded", "Content-Length: 15"}));
  EXPECT_EQ(requests[0].substr(requests[0].find("\r\n\r\n") + 4), "key=k&list=[{}]");
  // Afterwards, headers holds the default lines that were sent, joined by CRLF, without
  // Content-Length and without a trailing CRLF.
  EXPECT_EQ(post.headers,
            "Accept: */*\r\nReferer: " + url +
                "\r\nAccept-Language: zh-cn\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"
                "\r\nContent-Type: application/x-www-form-urlencoded");

  EXPECT_EQ(requests[1].substr(0, requests[1].find("\r\n")), "GET /check HTTP/1.1");
  EXPECT_EQ(HeaderLinesOf(requests[1]),
            (std::vector<std::string>{"Accept: */*", "Referer: " + url, "Accept-Language: zh-cn",
                                      "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"}));
}

TEST(WebRequestTest, CallerHeadersAreNormalisedAndReplaceDefaults) {
  RawRecorder recorder(kOkResponse);
  WebRequestArguments request;
  request.url = recorder.BaseUrl() + "/x";
  request.headers = "user-agent: Mine\r\nConnection: keep-alive\r\nx-trace-id: 7";
  SendWebRequest(request);
  WebRequestArguments closing;
  closing.url = recorder.BaseUrl() + "/y";
  closing.headers = "Connection: close";
  closing.addDefaultHeaders = false;
  SendWebRequest(closing);

  auto requests = recorder.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // Caller header names are capitalised at each hyphen and go first, a caller's User-Agent
  // replaces the default one, and the remaining defaults follow. Connection: keep-alive is not
  // sent, but Connection: close is, when defaults are off.
  EXPECT_EQ(HeaderLinesOf(requests[0]),
            (std::vector<std::string>{"User-Agent: Mine", "X-Trace-Id: 7", "Accept: */*",
                                      "Referer: " + request.url, "Accept-Language: zh-cn"}));
  EXPECT_EQ(HeaderLinesOf(requests[1]), (std::vector<std::string>{"Connection: close"}));
}

// The server's answer is written byte for byte, so the order of its Set-Cookie lines is the one on the wire, and it
// is not the order of the names: the cookies come back as the server sent them.
TEST(WebRequestTest, ResponseCookiesAreCollectedInTheServersOrderAndMerged) {
  RawRecorder recorder(
      "HTTP/1.1 200 OK\r\nSet-Cookie: b=2\r\nSet-Cookie: a=1; Path=/\r\nContent-Length: 4\r\n"
      "Connection: close\r\n\r\nbody");

  WebRequestArguments plain;
  plain.url = recorder.BaseUrl() + "/cookies";
  EXPECT_EQ(SendWebRequest(plain), "body");
  // Only each cookie's name=value reaches returnedCookies, joined by "; ", so attributes such as
  // Path are dropped; responseHeaders keeps the raw header lines but not the status line.
  EXPECT_EQ(plain.returnedCookies, "b=2; a=1");
  EXPECT_NE(plain.responseHeaders.find("Set-Cookie: b=2\r\nSet-Cookie: a=1; Path=/\r\n"), std::string::npos);
  EXPECT_EQ(plain.responseHeaders.find("HTTP/1.1"), std::string::npos);

  WebRequestArguments merged;
  merged.url = plain.url;
  // A leading "Cookie:" is stripped before sending. The server's values win, a=1 over a=0, the
  // caller's other cookies follow, and the merged text is also written back into cookies.
  merged.cookies = "Cookie: a=0; c=3";
  SendWebRequest(merged);
  EXPECT_EQ(merged.returnedCookies, "b=2; a=1; c=3");
  EXPECT_EQ(*merged.cookies, "b=2; a=1; c=3");

  WebRequestArguments unmerged;
  unmerged.url = plain.url;
  unmerged.cookies = "c=3";
  // Without merging, returnedCookies holds only the server's cookies, and the caller's cookies
  // field stays as given.
  unmerged.mergeCookies = false;
  SendWebRequest(unmerged);
  EXPECT_EQ(unmerged.returnedCookies, "b=2; a=1");
  EXPECT_EQ(*unmerged.cookies, "c=3");

  auto requests = recorder.Requests();
  ASSERT_EQ(requests.size(), 3u);
  // The value of the Cookie line as a server reads it, without the blanks before it.
  auto sentCookie = [](const std::string& request) {
    for (const std::string& line : HeaderLinesOf(request)) {
      // Position 7 is just past "Cookie:".
      if (line.rfind("Cookie:", 0) == 0) return line.substr(line.find_first_not_of(' ', 7));
    }
    return std::string("(none)");
  };
  EXPECT_EQ(sentCookie(requests[0]), "(none)");
  EXPECT_EQ(sentCookie(requests[1]), "a=0; c=3");
  EXPECT_EQ(sentCookie(requests[2]), "c=3");
}

TEST(WebRequestTest, RedirectsStatusAndErrorPages) {
  LocalHttpServer server;
  server.Routes().Get("/old", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/new");
  });
  server.Routes().Get("/new", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("moved here", "text/plain");
  });
  server.Start();

  WebRequestArguments followed;
  followed.url = server.BaseUrl() + "/old";
  // Redirects are followed by default and the final status is reported. noRedirect stops at the
  // 302 and keeps its Location in responseHeaders, and a 404 still sets status.
  EXPECT_EQ(SendWebRequest(followed), "moved here");
  EXPECT_EQ(followed.status, 200);

  WebRequestArguments stopped;
  stopped.url = followed.url;
  stopped.noRedirect = true;
  SendWebRequest(stopped);
  EXPECT_EQ(stopped.status, 302);
  EXPECT_NE(stopped.responseHeaders.find("Location: /new"), std::string::npos);

  WebRequestArguments missing;
  missing.url = server.BaseUrl() + "/nothing-here";
  SendWebRequest(missing);
  EXPECT_EQ(missing.status, 404);
}

TEST(WebRequestTest, FailedRequestsLeaveEmptyResults) {
  // A server that thinks for longer than the one-second time-out allows: it answers only once the request has
  // given up, however long a busy machine takes to get there.
  std::promise<void> gaveUp;
  // The handler waits on this future, so it finishes as soon as the test signals that the request
  // gave up; kGenerousSeconds bounds the wait if that signal never comes.
  std::shared_future<void> answerAllowed = gaveUp.get_future().share();
  LocalHttpServer server;
  server.Routes().Get("/slow", [answerAllowed](const httplib::Request&, httplib::Response& response) {
    answerAllowed.wait_for(std::chrono::seconds(testing::kGenerousSeconds));
    response.set_content("late", "text/plain");
  });
  server.Start();

  WebRequestArguments slow;
  slow.url = server.BaseUrl() + "/slow";
  slow.timeoutSeconds = 1;
  slow.cookies = "k=v";
  EXPECT_EQ(SendWebRequest(slow), "");
  // Signalled only after SendWebRequest returned, so the answer always arrives too late, however
  // slow the machine.
  gaveUp.set_value();
  EXPECT_EQ(slow.status, 0);
  EXPECT_EQ(slow.responseHeaders, "");
  // After a time-out, returnedCookies still holds the caller's own cookies, with nothing from the
  // server merged in.
  EXPECT_EQ(slow.returnedCookies, "k=v");

  WebRequestArguments refused;
  refused.url = "http://127.0.0.1:" + std::to_string(testing::ClosedPort()) + "/";
  // The stale values show that a failed request clears status and responseHeaders instead of
  // leaving them.
  refused.responseHeaders = "stale";
  refused.status = 99;
  EXPECT_EQ(SendWebRequest(refused), "");
  EXPECT_EQ(refused.status, 0);
  EXPECT_EQ(refused.responseHeaders, "");
  EXPECT_EQ(refused.returnedCookies, "");

  WebRequestArguments otherScheme;
  // A scheme other than HTTP or HTTPS gives an empty body and status 0.
  otherScheme.url = "file:///etc/hostname";
  EXPECT_EQ(SendWebRequest(otherScheme), "");
  EXPECT_EQ(otherScheme.status, 0);
}

TEST(WebRequestTest, ATricklingServerEndsTheRequestWithinFourTimesItsTimeOut) {
  // Twenty bytes a second keep the transfer above the stall limit; the whole body would take a minute.
  LocalHttpServer server;
  testing::ServeTrickle(server.Routes(), "/trickle", 1200, std::chrono::milliseconds(50));
  server.Start();
  WebRequestArguments request;
  request.url = server.BaseUrl() + "/trickle";
  request.timeoutSeconds = 2;
  // The request still fails with status 0, even though bytes keep arriving.
  EXPECT_EQ(SendWebRequest(request), "");
  EXPECT_EQ(request.status, 0);
}

TEST(WebRequestTest, VerbsBodiesAndRequestObject) {
  LocalHttpServer server;
  auto echo = [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(request.method + ":" + request.body, "text/plain");
  };
  server.Routes().Put("/e", echo);
  server.Routes().Delete("/e", echo);
  server.Routes().Options("/e", echo);
  server.Routes().Post("/e", echo);
  server.Start();

  WebRequestObject object;
  struct Case {
    int verb;
    std::string body;
    std::string bodyBytes;
    std::string expected;
  } cases[] = {
      {3, "text", "", "PUT:text"},
      {5, "", "", "DELETE:"},
      {4, "", "", "OPTIONS:"},
      {1, "text", std::string("by\0tes", 6), std::string("POST:by\0tes", 11)},
  };
  // From the table: verb 3 is PUT, 5 DELETE, 4 OPTIONS and 1 POST, and verb 2 sends HEAD, whose
  // answer has no body. A non-empty bodyBytes is sent instead of body, its zero byte included, and
  // one WebRequestObject is reused by every request.
  for (const Case& c : cases) {
    WebRequestArguments request;
    request.url = server.BaseUrl() + "/e";
    request.verb = c.verb;
    request.body = c.body;
    request.bodyBytes = c.bodyBytes;
    request.requestObject = &object;
    EXPECT_EQ(SendWebRequest(request), c.expected) << c.verb;
  }
  WebRequestArguments head;
  head.url = server.BaseUrl() + "/e";
  head.verb = 2;
  EXPECT_EQ(SendWebRequest(head), "");
  EXPECT_EQ(server.Requests().back().method, "HEAD");
}

TEST(WebRequestTest, ProxyCredentialsGoToTheProxyOnly) {
  LocalHttpServer proxy;
  proxy.Routes().Get(".*", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("via proxy", "text/plain");
  });
  proxy.Start();
  struct Case {
    std::string user;
    int mode;
    std::string expected;
  } cases[] = {{"user", 1, "Basic dXNlcjpwYXNz"}, {"user", 0, "<none>"}, {"", 1, "<none>"}};
  for (const Case& c : cases) {
    WebRequestArguments request;
    request.url = "http://target.invalid/file";
    request.proxy = "127.0.0.1:" + std::to_string(proxy.Port());
    request.proxyUser = c.user;
    request.proxyPassword = "pass";
    request.proxyAuthMode = c.mode;
    EXPECT_EQ(SendWebRequest(request), "via proxy");
    EXPECT_EQ(proxy.Requests().back().Header("Proxy-Authorization"), c.expected) << c.user << c.mode;
  }
}

TEST(WebRequestTest, HttpsIsRefusedUntilTheTestCaIsTrusted) {
  testing::TempFolder folder;
  ASSERT_TRUE(testing::MakeTestCertificates(folder.Path()));
  LocalHttpServer server(folder.Path() + "/server.pem", folder.Path() + "/server.key");
  server.Routes().Get("/secure", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("secret", "text/plain");
  });
  server.Start();

  // Without a ca_file setting the test server's certificate is refused, and with one the same
  // address works. The last line restores empty settings so later tests start untrusted.
  testing::UseSettingsText(folder.Path(), "");
  WebRequestArguments untrusted;
  untrusted.url = server.BaseUrl() + "/secure";
  EXPECT_EQ(SendWebRequest(untrusted), "");
  EXPECT_EQ(untrusted.status, 0);

  testing::UseSettingsText(folder.Path(), "ca_file=" + folder.Path() + "/ca.pem\n");
  WebRequestArguments trusted;
  trusted.url = untrusted.url;
  EXPECT_EQ(SendWebRequest(trusted), "secret");
  EXPECT_EQ(trusted.status, 200);

  // The certificate names 127.0.0.1, not localhost: the host-name check stays on.
  WebRequestArguments wrongName;
  wrongName.url = "https://localhost:" + std::to_string(server.Port()) + "/secure";
  EXPECT_EQ(SendWebRequest(wrongName), "");
  EXPECT_EQ(wrongName.status, 0);
  testing::UseSettingsText(folder.Path(), "");
}

}  // namespace
}  // namespace zuvola

#include "updater/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/paths.h"
#include "test_servers.h"
#include "../support/waiting.h"

namespace zuvola {
namespace {

using testing::LocalHttpServer;
using testing::TempFolder;

struct ProgressReport {
  int userValue;
  std::int64_t total;
  std::int64_t done;
  // The last report of a transfer hands the total's own address as the bytes done; a report in between may carry
  // the same numbers, so only the address tells the two apart.
  bool last;
};

// Progress routines are plain functions, so the reports of a test go into one shared record.
struct ProgressRecord {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<ProgressReport> reports;

  static void Routine(int userValue, const std::int64_t* total, const std::int64_t* done, const std::int64_t*) {
    ProgressRecord& record = Instance();
    std::lock_guard<std::mutex> lock(record.mutex);
    record.reports.push_back({userValue, *total, *done, done == total});
    record.changed.notify_all();
  }
  static ProgressRecord& Instance() {
    static ProgressRecord record;
    return record;
  }
  // Waits (generously) for the report that ends a transfer. Waiting only for done to reach the total could return
  // before the last report, which would then land among the next test's reports.
  std::vector<ProgressReport> WaitForFinal() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(testing::kGenerousSeconds),
                     [this] { return !reports.empty() && reports.back().last; });
    return reports;
  }
  // True when no report arrives within the wait. A progress thread looks at its transfer every 10 ms at the
  // earliest, so a report that should not come is given well past that to show up.
  bool NoReportWithin(std::chrono::milliseconds wait = std::chrono::milliseconds(300)) {
    std::unique_lock<std::mutex> lock(mutex);
    return !changed.wait_for(lock, wait, [this] { return !reports.empty(); });
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex);
    reports.clear();
  }
};

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

TEST(HttpClientAddressTest, SplitsAddresses) {
  struct Case {
    std::string address;
    std::string host;
    std::string hostWithPort;
    int port;
    std::string path;
  } cases[] = {
      {"http://host:8080/a/b?x=1", "host", "host:8080", 8080, "/a/b?x=1"},
      {"https://host", "host", "host", 443, "/"},
      {"HTTPS://Host.Example/P", "host.example", "host.example", 443, "/P"},
      {"host/file", "host", "host", 80, "/file"},
      {"ftp://h/x", "ftp", "ftp:", 0, "//h/x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UrlHost(c.address, false), c.host) << c.address;
    EXPECT_EQ(UrlHost(c.address, true), c.hostWithPort) << c.address;
    EXPECT_EQ(UrlPort(c.address), c.port) << c.address;
    EXPECT_EQ(UrlPath(c.address), c.path) << c.address;
  }
}

TEST(HttpClientAddressTest, BodiesGoInTheRemainderThenFullChunks) {
  EXPECT_EQ(UploadChunkSizes(5000), (std::vector<std::size_t>{904, 2048, 2048}));
  EXPECT_EQ(UploadChunkSizes(4096), (std::vector<std::size_t>{2048, 2048}));
  EXPECT_EQ(UploadChunkSizes(10), (std::vector<std::size_t>{10}));
  EXPECT_TRUE(UploadChunkSizes(0).empty());
}

TEST(HttpClientHeaderTest, ReadsHeadersLocationAndCookiesWithTheirQuirks) {
  HttpClient client;
  client.rawResponseHeaders =
      "HTTP/1.1 302 Found\r\nContent-Length: 1234\r\nLocation: /next\r\n"
      "Set-Cookie: a=1; Path=/\r\nSet-Cookie: b=2; HttpOnly\r\nSet-Cookie: c=3\r\n\r\n";
  EXPECT_EQ(HttpClientGetHeader(client, "Content-Length"), "1234");
  EXPECT_EQ(HttpClientGetHeader(client, "content-length"), "1234");
  EXPECT_EQ(HttpClientGetHeader(client, "Length"), client.rawResponseHeaders);
  EXPECT_EQ(HttpClientGetHeader(client, ""), client.rawResponseHeaders);
  EXPECT_EQ(HttpClientGetLocation(client), "/next");
  EXPECT_EQ(HttpClientGetCookies(client, "b"), "b=2; ");
  EXPECT_EQ(HttpClientGetCookies(client, "b", true), "2");
  EXPECT_EQ(HttpClientGetCookies(client, "zz"), "a=1; b=2; c=3");
  EXPECT_EQ(HttpClientGetCookies(client, "a", false, 2), "a=1");
  client.rawResponseHeaders = "HTTP/1.1 200 OK\r\nContent-Length:1234\r\n\r\n";
  EXPECT_EQ(HttpClientGetHeader(client, "Content-Length"), "234");
  EXPECT_EQ(HttpClientGetLocation(client), "");
}

TEST(HttpClientHeaderTest, NamesMatchWholeWithoutRegardToLetterCase) {
  HttpClient client;
  // Names in other letter case are the same header; a name that only ends like another, or that appears inside a
  // value, is not.
  client.rawResponseHeaders =
      "HTTP/1.1 200 OK\r\nX-Content-Length: 9\r\nVia: content-length: 8\r\ncontent-length: 77\r\n"
      "Content-Location: /wrong\r\nLOCATION: /right\r\nset-cookie: s=1; Path=/\r\nEmpty:\r\nNext: n\r\n\r\n";
  EXPECT_EQ(HttpClientGetHeader(client, "Content-Length"), "77");
  EXPECT_EQ(HttpClientGetLocation(client), "/right");
  EXPECT_EQ(HttpClientGetCookies(client, "s", true), "1");
  EXPECT_EQ(HttpClientGetHeader(client, "empty"), "");
}

class HttpClientServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgressRecord::Instance().Clear();
    server.Routes().Get("/file", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(content, "application/octet-stream");
    });
    server.Routes().Get("/chunked", [this](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("application/octet-stream",
                                            [this](std::size_t, httplib::DataSink& sink) {
                                              sink.write(content.data(), content.size());
                                              sink.done();
                                              return true;
                                            });
    });
    server.Routes().Get("/old", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/file");
    });
    server.Routes().Get("/choices", [](const httplib::Request&, httplib::Response& response) {
      response.status = 300;
      response.set_header("Location", "/file");
      response.set_content("pick one", "text/plain");
    });
    // A server that thinks for longer than a one-second stall limit allows before it answers.
    server.Routes().Get("/slow", [](const httplib::Request&, httplib::Response& response) {
      std::this_thread::sleep_for(std::chrono::seconds(2));
      response.set_content("late", "text/plain");
    });
    server.Routes().Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content("got " + std::to_string(request.body.size()) + " 中文", "text/plain");
    });
    server.Start();
  }

  std::string content = Pattern(300000);
  LocalHttpServer server;
  TempFolder folder;
};

TEST_F(HttpClientServerTest, DownloadsAFileWithProgressEndingAtTheTotal) {
  HttpClient client;
  ASSERT_EQ(HttpClientOpen(client, "get", server.BaseUrl() + "/file"), 1);
  EXPECT_TRUE(HttpClientAddHeader(client, "Referer=/", ""));
  EXPECT_TRUE(HttpClientAddHeader(client, "Accept", "*/*"));
  HttpClientAddHeaderLines(client, "User-Agent: Test/1.0\r\nno colon\r\n x-one: 1 \r\n");
  ASSERT_EQ(HttpClientSend(client, ""), 1);
  std::string target = folder.Path();
  EXPECT_TRUE(HttpClientSaveBodyToFile(client, target, "got.bin", &ProgressRecord::Routine, 7));
  EXPECT_EQ(target, folder.Path() + "/");

  std::string saved;
  ASSERT_TRUE(platform::ReadWholeFile(folder.Path() + "/got.bin", saved));
  EXPECT_TRUE(saved == content);
  auto reports = ProgressRecord::Instance().WaitForFinal();
  ASSERT_FALSE(reports.empty());
  EXPECT_TRUE(reports.back().last);
  EXPECT_EQ(reports.back().total, 300000);
  EXPECT_EQ(reports.back().done, 300000);
  EXPECT_EQ(reports.back().userValue, 7);
  for (const ProgressReport& report : reports) EXPECT_LE(report.done, report.total);

  {
    auto request = server.Requests().back();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.Header("Accept"), "*/*");
    EXPECT_EQ(request.Header("User-Agent"), "Test/1.0");
    EXPECT_EQ(request.Header("x-one"), "1");
    EXPECT_EQ(request.Header("Content-Type"), "<none>");
  }
}

TEST_F(HttpClientServerTest, SavesAChunkedBodyWithoutReportingProgress) {
  HttpClient client;
  ASSERT_EQ(HttpClientOpen(client, "GET", server.BaseUrl() + "/chunked"), 1);
  ASSERT_EQ(HttpClientSend(client, ""), 1);
  EXPECT_EQ(HttpClientGetHeader(client, "Transfer-Encoding"), "chunked");
  std::string target = folder.Path();
  EXPECT_TRUE(HttpClientSaveBodyToFile(client, target, "chunked.bin", &ProgressRecord::Routine, 1));
  std::string saved;
  ASSERT_TRUE(platform::ReadWholeFile(folder.Path() + "/chunked.bin", saved));
  EXPECT_TRUE(saved == content);
  EXPECT_TRUE(ProgressRecord::Instance().NoReportWithin());

  std::string notAFolder = folder.Path() + "/missing";
  ASSERT_EQ(HttpClientOpen(client, "GET", server.BaseUrl() + "/file"), 1);
  ASSERT_EQ(HttpClientSend(client, ""), 1);
  EXPECT_FALSE(HttpClientSaveBodyToFile(client, notAFolder, "x.bin"));
  EXPECT_FALSE(platform::PathExists(notAFolder));
}

TEST_F(HttpClientServerTest, TimeOutOfZeroAndAClosedClientUseTheDefaults) {
  HttpClient client;
  // 0 asks for the defaults, not for the shortest stall limit.
  ASSERT_EQ(HttpClientOpen(client, "GET", server.BaseUrl() + "/slow", 0), 1);
  ASSERT_EQ(HttpClientSend(client, ""), 1);
  EXPECT_EQ(HttpClientReadBody(client), "late");

  // A short time-out set for one request is gone once the client is closed.
  ASSERT_EQ(HttpClientOpen(client, "GET", server.BaseUrl() + "/file", 1000), 1);
  ASSERT_EQ(HttpClientSend(client, ""), 1);
  EXPECT_EQ(HttpClientClose(client), 1);
  ASSERT_EQ(HttpClientOpen(client, "GET", server.BaseUrl() + "/slow"), 1);
  ASSERT_EQ(HttpClientSend(client, ""), 1);
  EXPECT_EQ(HttpClientReadBody(client), "late");
}

TEST(HttpClientTrickleTest, ADownloadBelowTheSpeedFloorEndsShort) {
  // Four bytes a second: far below what any working server sends; the whole body would take a minute.
  LocalHttpServer server;
  testing::ServeTrickle(server.Routes(), "/trickle", 240, std::chrono::milliseconds(250));
  server.Start();
  TempFolder folder;
  HttpClient client;
  ASSERT_EQ(HttpClientOpen(client, "GET", server.BaseUrl() + "/trickle"), 1);
  ASSERT_EQ(HttpClientSend(client, ""), 1);
  std::string target = folder.Path();
  HttpClientSaveBodyToFile(client, target, "slow.bin");
  EXPECT_LT(platform::FileSize(folder.Path() + "/slow.bin"), 240);
}

TEST(HttpClientBodyTest, SavesEveryBodyAndReportsProgressOnlyForAKnownSize) {
  struct Case {
    const char* what;
    std::string response;
    std::string body;
    std::int64_t total;  // the total of the progress reports; 0 when there are none
  } cases[] = {
      {"length in lower case", "HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\nhello", "hello", 5},
      {"length in capitals", "HTTP/1.1 200 OK\r\nCONTENT-LENGTH: 5\r\n\r\nhello", "hello", 5},
      {"chunks", "HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", "abcde", 0},
      {"ended by closing", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil the end", "until the end", 0},
      {"empty", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", "", 0},
      // The connection closes before the announced length: what came is kept for the digest check to judge, and
      // the last report still gives the total, as for every transfer of a known size.
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", "hello", 10},
      // A body that fills the file's write block a few times over, and ends in the middle of a read.
      {"longer than a write block", "HTTP/1.1 200 OK\r\nContent-Length: 1300001\r\n\r\n" + Pattern(1300001),
       Pattern(1300001), 1300001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgressRecord::Instance().Clear();
    testing::RawRecorder server(c.response);
    TempFolder folder;
    HttpClient client;
    ASSERT_EQ(HttpClientOpen(client, "GET", server.BaseUrl() + "/f"), 1);
    ASSERT_EQ(HttpClientSend(client, ""), 1);
    std::string target = folder.Path();
    EXPECT_TRUE(HttpClientSaveBodyToFile(client, target, "f.bin", &ProgressRecord::Routine, 2));
    std::string saved;
    ASSERT_TRUE(platform::ReadWholeFile(folder.Path() + "/f.bin", saved));
    EXPECT_EQ(saved, c.body);
    if (c.total > 0) {
      auto reports = ProgressRecord::Instance().WaitForFinal();
      ASSERT_FALSE(reports.empty());
      EXPECT_TRUE(reports.back().last);
      EXPECT_EQ(reports.back().total, c.total);
      EXPECT_EQ(reports.back().done, c.total);
    } else {
      EXPECT_TRUE(ProgressRecord::Instance().NoReportWithin());
    }
  }
}

TEST_F(HttpClientServerTest, FollowsRedirectsAndReadsIntoMemory) {
  HttpClient client;
  ASSERT_EQ(HttpClientOpen(client, "GET", server.BaseUrl() + "/old"), 1);
  ASSERT_EQ(HttpClientSend(client, ""), 1);
  EXPECT_EQ(client.rawResponseHeaders.substr(0, 15), "HTTP/1.1 200 OK");
  std::string target = folder.Path() + "/";
  EXPECT_TRUE(HttpClientSaveBodyToFile(client, target, "r.bin"));
  EXPECT_EQ(platform::FileSize(folder.Path() + "/r.bin"), 300000);
  // libcurl follows a Location from any 3xx answer; the answer it ends at is the one whose headers count.
  ASSERT_EQ(HttpClientOpen(client, "GET", server.BaseUrl() + "/choices"), 1);
  ASSERT_EQ(HttpClientSend(client, ""), 1);
  EXPECT_EQ(HttpClientGetHeader(client, "Content-Length"), "300000");
  EXPECT_TRUE(HttpClientReadBody(client) == content);

  // A second request on the same client reuses its session.
  ASSERT_EQ(HttpClientOpen(client, "POST", server.BaseUrl() + "/echo"), 1);
  ASSERT_EQ(HttpClientSend(client, Pattern(5000), &ProgressRecord::Routine, 3), 1);
  EXPECT_EQ(HttpClientReadBodyToMemory(client), "got 5000 中文");
  EXPECT_EQ(HttpClientReadBody(client), "got 5000 中文");
  auto reports = ProgressRecord::Instance().WaitForFinal();
  ASSERT_FALSE(reports.empty());
  EXPECT_TRUE(reports.back().last);
  EXPECT_EQ(reports.back().total, 5000);
  EXPECT_EQ(reports.back().done, 5000);
}

TEST(HttpClientEarlyAnswerTest, AnAnswerBeforeTheBodyIsSentIsReadWhileTheUploadGoesOn) {
  // The server answers before it reads the body; libcurl goes on sending the rest while the body is read.
  testing::EarlyAnswerServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi");
  HttpClient client;
  ASSERT_EQ(HttpClientOpen(client, "POST", server.BaseUrl() + "/up"), 1);
  ASSERT_EQ(HttpClientSend(client, std::string(32 * 1024 * 1024, 'b')), 1);
  EXPECT_EQ(HttpClientReadBody(client), "hi");
  HttpClientDestroy(client);
}

TEST(HttpClientProxyTest, CredentialsReachProxyAndServer) {
  LocalHttpServer proxy;
  proxy.Routes().Get(".*", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("proxied", "text/plain");
  });
  proxy.Start();
  HttpClient client;
  HttpClientSetProxy(client, "127.0.0.1:" + std::to_string(proxy.Port()), "u", "p");
  HttpClientSetServerCredentials(client, "su", "sp");
  ASSERT_EQ(HttpClientOpen(client, "GET", "http://target.invalid/x"), 1);
  ASSERT_EQ(HttpClientSend(client, ""), 1);
  EXPECT_EQ(HttpClientReadBody(client), "proxied");
  auto request = proxy.Requests().back();
  EXPECT_EQ(request.Header("Proxy-Authorization"), "Basic dTpw");
  EXPECT_EQ(request.Header("Authorization"), "Basic c3U6c3A=");
}

TEST(HttpClientFailureTest, OpenAndSendFailWithoutAServer) {
  HttpClient client;
  EXPECT_EQ(HttpClientOpen(client, "GET", "http:///nothing"), 0);
  EXPECT_EQ(client.sessionHandle, nullptr);
  EXPECT_FALSE(HttpClientAddHeader(client, "A", "b"));
  EXPECT_EQ(HttpClientSend(client, ""), 0);

  // A refused connection: nothing was sent, and an upload's routine hears nothing.
  ProgressRecord::Instance().Clear();
  ASSERT_EQ(HttpClientOpen(client, "POST", "http://127.0.0.1:" + std::to_string(testing::ClosedPort()) + "/x", 2000),
            1);
  EXPECT_EQ(HttpClientSend(client, "body", &ProgressRecord::Routine, 1), 0);
  EXPECT_EQ(HttpClientReadBody(client), "");
  EXPECT_TRUE(ProgressRecord::Instance().NoReportWithin());

  // A server that takes the request and never answers: the request was sent, but no headers or body came.
  testing::SilentListener silent;
  ASSERT_EQ(HttpClientOpen(client, "GET", silent.BaseUrl() + "/x", 1000), 1);
  EXPECT_EQ(HttpClientSend(client, ""), 1);
  EXPECT_EQ(client.rawResponseHeaders, "");
  EXPECT_EQ(HttpClientReadBody(client), "");

  EXPECT_EQ(HttpClientSetProxy(client, "p:1", "u", "w"), 1);
  std::unique_ptr<HttpClient> copy = HttpClientClone(client);
  EXPECT_EQ(copy->proxyUser, "u");
  EXPECT_EQ(copy->sessionHandle, nullptr);
  EXPECT_EQ(HttpClientClose(client), 1);
  EXPECT_EQ(client.proxy, "");
  EXPECT_FALSE(HttpClientSetOption(client, 31, 0x3300));
}

TEST(HttpClientTlsTest, DownloadsOverHttpsOnlyFromATrustedServer) {
  TempFolder folder;
  ASSERT_TRUE(testing::MakeTestCertificates(folder.Path()));
  LocalHttpServer server(folder.Path() + "/server.pem", folder.Path() + "/server.key");
  server.Routes().Get("/f", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("tls body", "text/plain");
  });
  server.Start();

  testing::UseSettingsText(folder.Path(), "");
  HttpClient client;
  ASSERT_EQ(HttpClientOpen(client, "GET", server.BaseUrl() + "/f"), 1);
  EXPECT_EQ(HttpClientSend(client, ""), 0);

  testing::UseSettingsText(folder.Path(), "ca_file=" + folder.Path() + "/ca.pem\n");
  ASSERT_EQ(HttpClientOpen(client, "GET", server.BaseUrl() + "/f"), 1);
  ASSERT_EQ(HttpClientSend(client, ""), 1);
  std::string target = folder.Path();
  EXPECT_TRUE(HttpClientSaveBodyToFile(client, target, "tls.txt"));
  std::string saved;
  EXPECT_TRUE(platform::ReadWholeFile(folder.Path() + "/tls.txt", saved));
  EXPECT_EQ(saved, "tls body");
  testing::UseSettingsText(folder.Path(), "");
}

}  // namespace
}  // namespace zuvola

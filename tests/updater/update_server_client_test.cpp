/*
 * Tests UpdateServerClient against local HTTP servers. A fixture serves one settable answer on
 * every endpoint, and each test sets that answer, calls a client function and checks its result
 * code, message and out-parameters. CheckOutcome seeds its fields so a test can see which outputs
 * a call wrote. Other tests record raw requests to pin the wire format, send odd or oversized JSON
 * to bound what the check keeps and how much memory it uses, read the base address from settings,
 * and cover the log, version and source endpoints.
 */
#include "updater/update_server_client.h"

#include <gtest/gtest.h>

#include <mutex>

#include "heap_meter.h"
#include "test_servers.h"

namespace zuvola {
namespace {

using testing::LocalHttpServer;
using testing::RawRecorder;

// The exact User-Agent line the client must send; the first request test compares it as part of
// the request head.
const char* kUserAgent = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// A server whose every endpoint answers with the text the test puts in answer.
class ServerClientTest : public ::testing::Test {
 protected:
  // The server is started before its BaseUrl is copied into the client, because that address
  // carries the port it listens on.
  void SetUp() override {
    // One handler serves every route. It reads answer and contentType under the mutex because the
    // server calls it on its own thread while the test may be changing them through Answer.
    auto reply = [this](const httplib::Request&, httplib::Response& response) {
      std::lock_guard<std::mutex> lock(mutex);
      response.set_content(answer, contentType);
    };
    // Each path takes both POST and GET, so a test need not know which verb a client function
    // uses; OtherEndpoints shows that the log call uses GET.
    for (const char* path : {"/check", "/log", "/version", "/source"}) {
      server.Routes().Post(path, reply);
      server.Routes().Get(path, reply);
    }
    server.Start();
    client = UpdateServerClientConstruct();
    client.baseUrl = server.BaseUrl();
    UpdateServerClientSetKey(client, "0123456789abcdef0123456789abcdef");
  }

  // Replaces the answer for every later request on any path. The content type defaults to JSON and
  // is given only for the non-JSON cases.
  void Answer(const std::string& text, const std::string& type = "application/json") {
    std::lock_guard<std::mutex> lock(mutex);
    answer = text;
    contentType = type;
  }

  std::mutex mutex;
  std::string answer;
  std::string contentType;
  LocalHttpServer server;
  UpdateServerClient client;
};

// The outputs of one check call. param starts as "untouched" and flush and tip as -1, so a test
// can tell a field the call left alone from one it cleared: a failed check leaves "untouched",
// while a successful one without a param member writes "".
struct CheckOutcome {
  int result;
  std::string message;
  std::vector<ServerFileEntry> entries;
  std::string param = "untouched";
  int flush = -1;
  int tip = -1;
};

// Sends no list and seeds the message with "before", which a successful check leaves as it is.
// Entries passed in stay in front, and parsed ones are appended after them, as the /kept entry
// shows.
CheckOutcome Check(const UpdateServerClient& client, std::vector<ServerFileEntry> entries = {}) {
  CheckOutcome outcome;
  outcome.message = "before";
  outcome.entries = std::move(entries);
  outcome.result = UpdateServerClientCheck(client, std::nullopt, outcome.entries, outcome.param, outcome.flush,
                                           outcome.tip, outcome.message);
  return outcome;
}

TEST(ServerClientRequestTest, CheckSendsKeyListAndHeadersAsTheServerExpects) {
  // The recorder answers every connection with this raw response and keeps the bytes it received.
  RawRecorder recorder("HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\n{\"state\":1}");
  UpdateServerClient client = UpdateServerClientConstruct();
  client.baseUrl = recorder.BaseUrl();
  UpdateServerClientSetKey(client, "k1");
  std::vector<ServerFileEntry> entries;
  std::string param, message;
  int flush = 0, tip = 0;
  EXPECT_EQ(UpdateServerClientCheck(client, std::nullopt, entries, param, flush, tip, message), 1);
  std::string list = R"([{"pathName":"/up.exe","md5":"ab"}])";
  EXPECT_EQ(UpdateServerClientCheck(client, list, entries, param, flush, tip, message), 1);

  auto requests = recorder.Requests();
  ASSERT_EQ(requests.size(), 2u);
  std::string url = recorder.BaseUrl() + "/check";
  // Host carries the recorder's port and Referer is the full check address itself. Only this
  // prefix is compared, so header lines after Content-Type, such as the length, go unchecked.
  std::string expectedHead = "POST /check HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(recorder.Port()) +
                             "\r\nAccept: */*\r\nReferer: " + url + "\r\nAccept-Language: zh-cn\r\n" + kUserAgent +
                             "\r\nContent-Type: application/x-www-form-urlencoded\r\n";
  EXPECT_EQ(requests[0].substr(0, expectedHead.size()), expectedHead);
  // With no list given, the body sends list=[{}]; neither the key nor the brackets are
  // percent-encoded, and a given list goes out exactly as passed.
  EXPECT_EQ(requests[0].substr(requests[0].find("\r\n\r\n") + 4), "key=k1&list=[{}]");
  EXPECT_EQ(requests[1].substr(requests[1].find("\r\n\r\n") + 4), "key=k1&list=" + list);
}

TEST_F(ServerClientTest, CheckReadsAFileList) {
  // Here state and tip arrive as the text "1" and still read as 1. The JSON escape in
  // odd\\name.dll becomes a single backslash, and an entry without md5 gets an empty md5.
  Answer(R"({"state":"1","param":"p","flush":1,"tip":"1","list":[)"
         R"({"pathName":"sub/dir/a.dll","url":"http://h/a.dll","md5":"0123"},)"
         R"({"pathName":"odd\\name.dll","url":"http://h/b"}]})");
  CheckOutcome outcome = Check(client, {{"/kept", "u", "m"}});
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.message, "before");
  EXPECT_EQ(outcome.param, "p");
  EXPECT_EQ(outcome.flush, 1);
  EXPECT_EQ(outcome.tip, 1);
  ASSERT_EQ(outcome.entries.size(), 3u);
  EXPECT_EQ(outcome.entries[0].pathName, "/kept");
  EXPECT_EQ(outcome.entries[1].pathName, "sub/dir/a.dll");
  EXPECT_EQ(outcome.entries[1].url, "http://h/a.dll");
  EXPECT_EQ(outcome.entries[1].md5, "0123");
  EXPECT_EQ(outcome.entries[2].pathName, "odd\\name.dll");
  EXPECT_EQ(outcome.entries[2].md5, "");

  // No list, or a "list" that is no array, holds no entries.
  for (const char* answer : {R"({"state":1})", R"({"state":1,"list":{"a":1,"b":2}})", R"({"state":1,"list":"ab"})"}) {
    Answer(answer);
    outcome = Check(client);
    EXPECT_EQ(outcome.result, 1) << answer;
    EXPECT_TRUE(outcome.entries.empty()) << answer;
    // Even when they are absent, a successful check writes param, flush and tip, as "" and 0, over
    // the seeded values.
    EXPECT_EQ(outcome.param, "");
    EXPECT_EQ(outcome.flush, 0);
    EXPECT_EQ(outcome.tip, 0);
  }
}

TEST_F(ServerClientTest, OnlyListElementsThatCanNameAFileBecomeEntriesOfTheirThreeTexts) {
  // Only objects whose last pathName is a string without a zero byte give an entry. Bare numbers,
  // strings, null, true, nested arrays, {} and objects whose pathName is missing, a number, null
  // or an object are skipped, and a list nested under another member is ignored.
  Answer(R"({"list":[0,"/a.dll",null,true,[{"pathName":"/in/an/array"}],{},{"url":"http://h/u","md5":"m"},)"
         R"({"pathName":7,"url":"http://h/7"},{"pathName":null},{"pathName":{"x":"/x"}},)"
         R"({"pathName":"/a.dll","extra":[{"pathName":"/b"}],"url":12.50,"md5":{"x":1}},)"
         R"({"pathName":"/b.dll","pathName":"/c.dll","md5":"m1","md5":true},{"pathName":"/z","url":"u\u0000tail"},)"
         R"({"pathName":"/x\u0000/../../evil.txt","url":"http://h/e"},{"pathName":"/z\u0000tail","url":null}],)"
         R"("state":1,"param":"p"})");
  CheckOutcome outcome = Check(client);
  EXPECT_EQ(outcome.result, 1) << outcome.message;
  EXPECT_EQ(outcome.param, "p");
  // A path holding a zero byte names no file (cut there, it would name another one), and its entry is dropped;
  // other texts end at their zero byte.
  ASSERT_EQ(outcome.entries.size(), 3u);
  const std::vector<std::string> expected[] = {{"/a.dll", "12.5", ""}, {"/c.dll", "", "true"}, {"/z", "u", ""}};
  for (std::size_t i = 0; i < 3; ++i) {
    const ServerFileEntry& entry = outcome.entries[i];
    EXPECT_EQ((std::vector<std::string>{entry.pathName, entry.url, entry.md5}), expected[i]) << i;
  }

  // A later "list" takes the place of an earlier one, whatever it holds.
  const std::pair<const char*, std::size_t> lists[] = {
      {R"({"state":1,"list":[{"pathName":"/first"}],"list":[{"pathName":"/second"},{"pathName":"/third"}]})", 2},
      {R"({"list":[{"pathName":"/first"}],"state":1,"list":{"pathName":"/second"}})", 0},
      {R"({"list":[{"pathName":"/first"}],"state":1,"list":5})", 0},
  };
  // The counts follow the last list member only: two entries from a later array, and none when the
  // later one is an object or a number, even though the earlier array held a valid entry.
  for (const auto& [answer, count] : lists) {
    Answer(answer);
    outcome = Check(client);
    EXPECT_EQ(outcome.result, 1) << answer;
    EXPECT_EQ(outcome.entries.size(), count) << answer;
  }
  EXPECT_EQ(outcome.entries.size(), 0u);
}

TEST_F(ServerClientTest, AnAnswerFullOfElementsThatNameNoFileIsReadInLittleMoreThanItsOwnSize) {
  // The largest answer the client takes, 32 MB: sixteen million elements that name no file in the list, and ten
  // million empty objects under "param", which the check reads as a text only.
  const std::pair<std::string, std::string> shapes[] = {{R"({"state":1,"list":[0)", ",0"},
                                                        {R"({"state":1,"param":[{})", ",{}"}};
  for (const auto& [head, element] : shapes) {
    std::string answer = head;
    // Reserving the full 32 MiB up front keeps the string from regrowing while it is built.
    answer.reserve(32u * 1024 * 1024);
    while (answer.size() + element.size() + 2 <= 32u * 1024 * 1024) answer += element;
    // An element is added only while the closing "]}" still fits, so the finished answer is at
    // most 32 MiB.
    answer += "]}";
    Answer(answer);
    // The baseline is taken before the peak is reset, so the peak below counts only what the check
    // adds on top of the heap already in use, the server's copy of the answer included.
    std::size_t before = testing::HeapBytesInUse();
    testing::ResetHeapPeak();
    CheckOutcome outcome = Check(client);
    std::size_t peak = testing::HeapPeakBytes() - before;
    EXPECT_EQ(outcome.result, 1) << head;
    EXPECT_TRUE(outcome.entries.empty()) << head;
    EXPECT_TRUE(outcome.param.empty()) << head;
    // The answer passes through a few copies of its text (the server's, the body, the converted text); a document
    // or a list of its elements would take many times more.
    EXPECT_LT(peak, 5 * answer.size()) << head << " " << peak;
  }
}

TEST_F(ServerClientTest, AContainerInThePlaceOfAMemberReadAsATextGivesNoText) {
  // A text or number member holding an object or an array reads as "" or 0 instead of failing the
  // check, and the list beside them still gives its entry.
  Answer(R"({"state":1,"param":{"a":[1,{"b":2}]},"flush":[1],"tip":{"tip":1},"msg":[],"list":[{"pathName":"/a"}]})");
  CheckOutcome outcome = Check(client);
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.param, "");
  EXPECT_EQ(outcome.flush, 0);
  EXPECT_EQ(outcome.tip, 0);
  EXPECT_EQ(outcome.entries.size(), 1u);
  // A member named again takes its last value, container or not.
  for (const auto& [answer, param] : {std::pair<const char*, const char*>{R"({"state":1,"param":{},"param":"p"})", "p"},
                                      {R"({"state":1,"param":"p","param":[{}]})", ""}}) {
    Answer(answer);
    EXPECT_EQ(Check(client).param, param) << answer;
  }
  // A state that is an object is no known state. The check fails with the same message as state 2
  // or a missing state in the next test, and msg is not passed on.
  Answer(R"({"state":{"state":1},"msg":"x"})");
  EXPECT_EQ(Check(client).message, "未知错误");
}

// On every failure in this table, param stays "untouched" and entries stay empty. A state of 0
// gives result 0 with the message left as "before" only for the first three msg texts here. The
// fourth differs from the second only in its comma character, and like any other state-0 text it
// gives -1 with msg as the message. The third holds escape text that JSON reads as literal
// backslashes and is matched as it stands.
TEST_F(ServerClientTest, CheckTurnsEveryOtherAnswerIntoAResultAndMessage) {
  struct Case {
    std::string answer;
    std::string contentType;
    int result;
    std::string message;
  } cases[] = {
      {R"({"state":0,"msg":"无须更新"})", "application/json", 0, "before"},
      {R"({"state":"0","msg":"文件一致,无须更新"})", "application/json", 0, "before"},
      {R"({"state":0,"msg":"\\u65e0\\u987b\\u66f4\\u65b0"})", "application/json", 0, "before"},
      {R"({"state":0,"msg":"文件一致，无须更新"})", "application/json", -1, "文件一致，无须更新"},
      {R"({"state":0,"msg":"密钥错误"})", "application/json", -1, "密钥错误"},
      {R"({"state":true})", "application/json", -1, "未知错误"},
      {R"({"state":2})", "application/json", -1, "未知错误"},
      {R"({"msg":"x"})", "application/json", -1, "未知错误"},
      {"<html><body>502 Bad Gateway</body></html>", "text/html", -1, "数据解析失败"},
      {"null", "application/json", -1, "数据解析失败"},
      {R"({"state":1)", "application/json", -1, "数据解析失败"},
      {"", "text/plain", -1, "无数据返回"},
  };
  // Answers that are not a JSON object, null and cut-short text included, share one parse-failure
  // message. An empty body gives the no-data message.
  for (const Case& c : cases) {
    Answer(c.answer, c.contentType);
    CheckOutcome outcome = Check(client);
    EXPECT_EQ(outcome.result, c.result) << c.answer;
    EXPECT_EQ(outcome.message, c.message) << c.answer;
    EXPECT_TRUE(outcome.entries.empty());
    EXPECT_EQ(outcome.param, "untouched");
  }
}

TEST(ServerClientRequestTest, UnreachableServerGivesNoData) {
  UpdateServerClient client = UpdateServerClientConstruct();
  // Nothing answers at this address, and the check gives -1 with the same message as an empty
  // body.
  client.baseUrl = "http://127.0.0.1:" + std::to_string(testing::ClosedPort());
  CheckOutcome outcome = Check(client);
  EXPECT_EQ(outcome.result, -1);
  EXPECT_EQ(outcome.message, "无数据返回");
}

// An answer of 200 MB of blanks before a small JSON document, the way a server that is not ours may send it: with
// its length announced, or in chunks without one.
class HugeAnswerServer {
 public:
  static constexpr std::size_t kBlanks = 200u * 1024 * 1024;

  HugeAnswerServer() {
    // The answer is never held whole: piece serves it from the 64 KiB blanks_ buffer until the
    // offset reaches kBlanks, and from tail_ after that. For example, at offset kBlanks - 10 it
    // writes 10 blanks, and the next call, at kBlanks, starts the tail.
    auto piece = [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
      std::size_t n = std::min<std::size_t>(length, blanks_.size());
      if (offset >= kBlanks) return sink.write(tail_.data() + (offset - kBlanks), std::min(n, Size() - offset));
      return sink.write(blanks_.data(), std::min(n, kBlanks - offset));
    };
    // The sized route announces the whole length of about 200 MiB before sending; the chunked
    // route below sends the same bytes with no length and ends the stream at Size().
    server_.Routes().Post("/sized/check", [this, piece](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(Size(), "application/json", piece);
    });
    server_.Routes().Post("/chunked/check", [this, piece](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("application/json", [this, piece](std::size_t offset,
                                                                              httplib::DataSink& sink) {
        if (offset == Size()) {
          sink.done();
          return true;
        }
        return piece(offset, Size() - offset, sink);
      });
    });
    server_.Routes().Post("/small/check", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string(1000, ' ') + tail_, "application/json");
    });
    server_.Start();
  }
  std::string BaseUrl() const { return server_.BaseUrl(); }

 private:
  std::size_t Size() const { return kBlanks + tail_.size(); }

  std::string blanks_ = std::string(64 * 1024, ' ');
  std::string tail_ = R"({"state":1,"list":[{"pathName":"/a.dll","url":"http://h/a.dll","md5":"0123"}]})";
  testing::LocalHttpServer server_;
};

TEST(ServerClientRequestTest, AnAnswerBeyondTheLimitFailsAsAnUnreachableServerWithoutFillingTheMemory) {
  HugeAnswerServer server;
  // Each way of sending gets a fresh client, whose base address puts the route's prefix in front
  // of /check.
  for (const char* how : {"/sized", "/chunked"}) {
    UpdateServerClient client = UpdateServerClientConstruct();
    client.baseUrl = server.BaseUrl() + how;
    std::size_t before = testing::HeapBytesInUse();
    testing::ResetHeapPeak();
    CheckOutcome outcome = Check(client);
    // Far below the answer's size: less than half of it at the worst moment.
    EXPECT_LT(testing::HeapPeakBytes() - before, HugeAnswerServer::kBlanks / 2) << how;
    EXPECT_EQ(outcome.result, -1) << how;
    EXPECT_EQ(outcome.message, "无数据返回") << how;
    EXPECT_TRUE(outcome.entries.empty()) << how;
  }
  // An answer of a usual size, blanks and all, is read as before.
  UpdateServerClient client = UpdateServerClientConstruct();
  // The small route shows that the failures above come from size, not from the blanks before the
  // JSON.
  client.baseUrl = server.BaseUrl() + "/small";
  CheckOutcome outcome = Check(client);
  EXPECT_EQ(outcome.result, 1);
  ASSERT_EQ(outcome.entries.size(), 1u);
  EXPECT_EQ(outcome.entries[0].md5, "0123");
}

TEST(ServerClientRequestTest, BaseAddressComesFromTheSettings) {
  testing::TempFolder folder;
  // Trailing slashes on the configured address are dropped, and a freshly constructed client has
  // an empty key. With empty settings, the base address falls back to a host under .invalid.
  testing::UseSettingsText(folder.Path(), "update_server=https://updates.example.com//\n");
  EXPECT_EQ(UpdateServerClientConstruct().baseUrl, "https://updates.example.com");
  EXPECT_EQ(UpdateServerClientConstruct().key, "");
  testing::UseSettingsText(folder.Path(), "");
  UpdateServerClient client = UpdateServerClientConstruct();
  EXPECT_EQ(client.baseUrl, "http://update-server.invalid");
  UpdateServerClientSetKey(client, "k");
  UpdateServerClient copy = UpdateServerClientClone(client);
  // The clone still holds the key after the original is destroyed.
  UpdateServerClientDestroy(client);
  EXPECT_EQ(copy.key, "k");
}

TEST_F(ServerClientTest, OtherEndpoints) {
  std::string logText, message, name, version;
  Answer(R"({"state":1,"msg":"log text"})");
  // On state 1, Log takes msg as the log text. On state 0 it returns 0 with msg, its escape text
  // as JSON decodes it, as the message; an empty body gives -1 with the no-data message.
  EXPECT_EQ(UpdateServerClientLog(client, logText, message), 1);
  EXPECT_EQ(logText, "log text");
  Answer(R"({"state":0,"msg":"\\u65e0"})");
  EXPECT_EQ(UpdateServerClientLog(client, logText, message), 0);
  EXPECT_EQ(message, "\\u65e0");
  Answer("");
  EXPECT_EQ(UpdateServerClientLog(client, logText, message), -1);
  EXPECT_EQ(message, "无数据返回");
  EXPECT_EQ(server.Requests().back().method, "GET");
  EXPECT_EQ(server.Requests().back().path, "/log");

  Answer(R"({"state":"1","msg":{"name":"up","version":"2.0"}})");
  // Version reads name and version from an object under msg. An unknown state gives -1 with the
  // whole answer as the message, and an empty body gives the parse-failure message, not the
  // no-data one that Log and Check give.
  EXPECT_EQ(UpdateServerClientVersion(client, "m1", name, version, message), 1);
  EXPECT_EQ(name, "up");
  EXPECT_EQ(version, "2.0");
  Answer(R"({"state":"x"})");
  EXPECT_EQ(UpdateServerClientVersion(client, "m1", name, version, message), -1);
  EXPECT_EQ(message, R"({"state":"x"})");
  Answer("");
  EXPECT_EQ(UpdateServerClientVersion(client, "m1", name, version, message), -1);
  EXPECT_EQ(message, "数据解析失败");

  std::vector<ServerFileEntry> src, dst;
  // Source fills both lists, and unlike Check it keeps the {} element of dstlist as an entry with
  // an empty pathName.
  Answer(R"({"state":1,"srclist":[{"pathName":"a/b","url":"u","md5":"m"}],"dstlist":[{"pathName":"c"},{}]})");
  EXPECT_EQ(UpdateServerClientSource(client, "s", "d", src, dst, message), 1);
  ASSERT_EQ(src.size(), 1u);
  EXPECT_EQ(src[0].pathName, "a/b");
  ASSERT_EQ(dst.size(), 2u);
  EXPECT_EQ(dst[1].pathName, "");
  Answer(R"({"state":0,"msg":"none"})");
  EXPECT_EQ(UpdateServerClientSource(client, "s", "d", src, dst, message), 0);
  EXPECT_EQ(message, "none");
}

}  // namespace
}  // namespace zuvola

/*
 * Provides loopback fixtures for the updater's network tests. An httplib server (plain or TLS)
 * records each request before its routes answer. A raw-socket recorder returns one fixed reply per
 * connection. Another server answers before reading the body, and a listener never accepts. The
 * rest are helpers for a temporary folder, a slow route, throwaway certificates, an unused port
 * and settings files. Each recording server appends on its own thread under a mutex, and tests
 * read copies through Requests.
 */
#include "test_servers.h"

#include "../support/waiting.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/paths.h"
#include "platform/settings.h"
#include "updater/network_settings.h"

namespace zuvola::testing {
namespace {

// A TCP socket bound to a free port of 127.0.0.1 (written into port), listening with the given backlog when it
// is above 0.
int BoundLoopbackSocket(int backlog, int& port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address has port 0, so the system picks a free port, which getsockname then reads
  // back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  if (backlog > 0) ::listen(s, backlog);
  socklen_t length = sizeof address;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return s;
}

}  // namespace

std::string ReceivedRequest::Header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string("<none>") : it->second;
}

LocalHttpServer::LocalHttpServer() : server_(std::make_unique<httplib::Server>()) {}

// secure_ makes BaseUrl give https.
LocalHttpServer::LocalHttpServer(const std::string& certificateFile, const std::string& keyFile)
    : server_(std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str())), secure_(true) {
  // The library gives a client five seconds for the handshake and its request; a loaded machine, with the client
  // under a sanitizer, needs more, and the server then drops a request that was on its way. Only a hung client is to
  // end the wait.
  server_->set_read_timeout(testing::kGenerousSeconds, 0);
  server_->set_write_timeout(testing::kGenerousSeconds, 0);
}

LocalHttpServer::~LocalHttpServer() {
  // stop comes first, because listen_after_bind returns only then; otherwise the join would block
  // for good.
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void LocalHttpServer::Start() {
  // Every request is logged before routing, and Unhandled lets the registered routes still answer
  // it. The lock is needed because the handler runs on server threads while tests call Requests.
  server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back({request.method, request.path, request.body, request.headers});
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Binding before the thread starts makes port_ known at once, and the wait loop returns only
  // once the server is listening.
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string LocalHttpServer::BaseUrl() const {
  return std::string(secure_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::vector<ReceivedRequest> LocalHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

RawRecorder::RawRecorder(std::string response) : response_(std::move(response)) {
  // The recorder listens with a backlog of 8.
  listener_ = BoundLoopbackSocket(8, port_);
  thread_ = std::thread([this] { Serve(); });
}

RawRecorder::~RawRecorder() {
  // Serve checks the flag at least every 50 ms poll timeout, so the join returns soon after. The
  // listener is closed only after the join.
  stopping_ = true;
  thread_.join();
  ::close(listener_);
}

std::vector<std::string> RawRecorder::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

// Handles one connection at a time. It reads until the header end plus Content-Length bytes, or
// until the peer closes, then records the raw bytes, sends the fixed reply and closes.
void RawRecorder::Serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 50) <= 0) continue;
    int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) continue;
    std::string request;
    char buffer[4096];
    // npos means the header end has not been seen yet, so reading goes on.
    std::size_t expected = std::string::npos;
    while (request.size() < expected) {
      ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<std::size_t>(n));
      std::size_t headerEnd = request.find("\r\n\r\n");
      if (headerEnd != std::string::npos && expected == std::string::npos) {
        std::size_t length = 0;
        std::size_t at = request.find("Content-Length: ");
        // Adding 16 skips the header name, and stoul stops at the following "\r". For example, a
        // header end at 100 with length 5 gives expected = 109.
        if (at != std::string::npos && at < headerEnd) length = std::stoul(request.substr(at + 16));
        expected = headerEnd + 4 + length;
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(request);
    }
    ::send(connection, response_.data(), response_.size(), MSG_NOSIGNAL);
    ::close(connection);
  }
}

// Accepts a single connection and answers it at once, then drains whatever the client still sends
// until it closes.
EarlyAnswerServer::EarlyAnswerServer(std::string response) {
  listener_ = BoundLoopbackSocket(1, port_);
  thread_ = std::thread([this, response = std::move(response)] {
    int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) return;
    ::send(connection, response.data(), response.size(), MSG_NOSIGNAL);
    // Give the client time to take the answer while most of its body is still unsent.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    char buffer[65536];
    while (::recv(connection, buffer, sizeof buffer, 0) > 0) {
    }
    ::close(connection);
  });
}

EarlyAnswerServer::~EarlyAnswerServer() {
  ::shutdown(listener_, SHUT_RDWR);
  thread_.join();
  ::close(listener_);
}

SilentListener::SilentListener() {
  // Connections queue in a backlog of 4 but are never accepted, so they get no answer.
  listener_ = BoundLoopbackSocket(4, port_);
}

SilentListener::~SilentListener() { ::close(listener_); }

TempFolder::TempFolder() {
  std::string pattern = platform::TempFolder() + "updater-test-XXXXXX";
  // mkdtemp fills in the XXXXXX in place; on failure path_ stays empty and the destructor removes
  // nothing.
  path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

TempFolder::~TempFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

void ServeTrickle(httplib::Server& routes, const std::string& path, std::size_t size,
                  std::chrono::milliseconds interval) {
  // Each call of the provider sleeps and then writes one space, so 10 bytes at 100 ms take about a
  // second.
  routes.Get(path, [size, interval](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(size, "application/octet-stream",
                                  [interval](std::size_t, std::size_t, httplib::DataSink& sink) {
                                    std::this_thread::sleep_for(interval);
                                    return sink.write(" ", 1);
                                  });
  });
}

bool MakeTestCertificates(const std::string& folder) {
  std::string f = "'" + folder + "'";
  platform::WriteWholeFile(folder + "/server.ext",
                           "basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1\n"
                           "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
  std::string commands =
      "cd " + f + " && " +
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem "
      "-days 2 -subj '/CN=Throwaway Test CA' && "
      "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key -out server.csr "
      "-subj '/CN=127.0.0.1' && "
      "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
      "-extfile server.ext";
  std::string quiet = "(" + commands + ") >/dev/null 2>&1";
  // Output is discarded, and the result is true only when every command in the chain exits with 0.
  return std::system(quiet.c_str()) == 0;
}

int ClosedPort() {
  int port = 0;
  ::close(BoundLoopbackSocket(0, port));
  return port;
}

void UseSettingsText(const std::string& folder, const std::string& text) {
  std::string path = folder + "/settings.ini";
  platform::WriteWholeFile(path, text);
  // Writes settings.ini in the folder, then loads it as the network settings that later requests
  // use.
  UseNetworkSettings(platform::Settings::FromFile(path));
}

}  // namespace zuvola::testing

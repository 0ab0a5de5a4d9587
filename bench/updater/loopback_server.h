// A web server on 127.0.0.1 that serves one body at "/file", for measuring downloads without the network.
#pragma once

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace zuvola::bench {

// An httplib server on a free port of 127.0.0.1, listening on a thread of its own from Start until it goes. The
// owner sets its routes before Start and declares it after whatever those routes read, so that it stops first.
class ServerThread {
 public:
  httplib::Server server;

  ServerThread() = default;
  ServerThread(const ServerThread&) = delete;
  ServerThread& operator=(const ServerThread&) = delete;
  ~ServerThread() {
    if (!thread_.joinable()) return;
    server.stop();
    thread_.join();
  }

  void Start() {
    port_ = server.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  int port_ = 0;
  std::thread thread_;
};

class LoopbackServer {
 public:
  explicit LoopbackServer(std::size_t size, char fill) : content_(size, fill) {
    http_.server.Get("/file", [this](const httplib::Request&, httplib::Response& response) {
      // The body goes out in pieces straight from the content, never copied whole into the response.
      response.set_content_provider(content_.size(), "application/octet-stream",
                                    [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      sink.write(content_.data() + offset, std::min<std::size_t>(length, 1 << 20));
                                      return true;
                                    });
    });
    http_.Start();
  }

  std::string Url() const { return http_.Url("/file"); }

 private:
  std::string content_;
  ServerThread http_;
};

}  // namespace zuvola::bench

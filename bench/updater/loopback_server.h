// A web server on 127.0.0.1 that serves one body at "/file", for measuring downloads without the network.
#pragma once

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace zuvola::bench {

class LoopbackServer {
 public:
  explicit LoopbackServer(std::size_t size, char fill) : content_(size, fill) {
    server_.Get("/file", [this](const httplib::Request&, httplib::Response& response) {
      // The body goes out in pieces straight from the content, never copied whole into the response.
      response.set_content_provider(content_.size(), "application/octet-stream",
                                    [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      sink.write(content_.data() + offset, std::min<std::size_t>(length, 1 << 20));
                                      return true;
                                    });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/file"; }

 private:
  httplib::Server server_;
  std::string content_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace zuvola::bench

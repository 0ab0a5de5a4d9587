// Real servers on 127.0.0.1 for the network tests: an httplib server (plain or TLS) that records every request,
// a raw recorder that keeps a request's exact bytes, and a throwaway certificate authority made at test time.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zuvola::testing {

struct ReceivedRequest {
  std::string method;
  std::string path;
  std::string body;
  httplib::Headers headers;
  std::string Header(const std::string& name) const;
};

class LocalHttpServer {
 public:
  // A plain HTTP server; with a certificate and key, an HTTPS server.
  LocalHttpServer();
  LocalHttpServer(const std::string& certificateFile, const std::string& keyFile);
  ~LocalHttpServer();

  httplib::Server& Routes() { return *server_; }
  // Binds to a free port of 127.0.0.1 and serves on a thread of its own until destroyed.
  void Start();
  // "http://127.0.0.1:<port>" (or https).
  std::string BaseUrl() const;
  int Port() const { return port_; }
  std::vector<ReceivedRequest> Requests() const;

 private:
  std::unique_ptr<httplib::Server> server_;
  bool secure_ = false;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<ReceivedRequest> requests_;
};

// Accepts connections one after another, keeps each request's bytes as they arrived and answers every one with
// the same response.
class RawRecorder {
 public:
  explicit RawRecorder(std::string response);
  ~RawRecorder();
  int Port() const { return port_; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> Requests() const;

 private:
  void Serve();

  std::string response_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
};

// Answers the first connection at once, before reading anything, then reads (and drops) what the client sends
// until it closes: a server that does not wait for a request's body.
class EarlyAnswerServer {
 public:
  explicit EarlyAnswerServer(std::string response);
  ~EarlyAnswerServer();
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// A port of 127.0.0.1 that takes connections (the system completes them) but never reads or answers.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int listener_ = -1;
  int port_ = 0;
};

// Serves a body of size blanks at path (its length announced) one byte every interval: a server that keeps a
// transfer alive without ever finishing it in good time. It stops once the client has gone.
void ServeTrickle(httplib::Server& routes, const std::string& path, std::size_t size,
                  std::chrono::milliseconds interval);

// A new empty folder under the temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Writes ca.pem (a new certificate authority), server.pem and server.key (a certificate for 127.0.0.1 signed by
// it) into folder, with the openssl program. False when that fails.
bool MakeTestCertificates(const std::string& folder);

// A port of 127.0.0.1 where nothing listens (one that was free a moment ago).
int ClosedPort();

// Writes a settings file into folder and makes its values the updater's network settings.
void UseSettingsText(const std::string& folder, const std::string& text);

}  // namespace zuvola::testing

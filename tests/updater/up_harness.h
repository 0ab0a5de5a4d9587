// Runs the updater (the driver program copied in as "up") from a program folder of its own against a local update
// server, and collects what the driver reports.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "test_servers.h"
#include "../support/waiting.h"

namespace zuvola::up_test {

// A fresh installation: root/"程序 目录" holds up, the kit and the data folders, and settings.ini; root/"tmp" is
// the temporary folder that up is given, root/"home" its home folder (HOME), root/"runtime" its runtime folder
// (XDG_RUNTIME_DIR), root/"cache" its cache folder (XDG_CACHE_HOME), and root/"config" and root/"data" its other XDG
// folders; root/"work" is its current folder. Every up started here sees these, whatever the test's own
// environment holds.
class UpProgramFolder {
 public:
  explicit UpProgramFolder(const std::string& settings);
  ~UpProgramFolder();
  const std::string& Path() const { return folder_; }
  const std::string& Root() const { return root_; }
  // The temporary folder given to up, with a trailing "/".
  std::string TempFolder() const { return root_ + "/tmp/"; }
  // The runtime folder given to up, without a trailing "/".
  std::string RuntimeFolder() const { return root_ + "/runtime"; }
  // The updater's own folder under it, with a trailing "/".
  std::string OwnFolder() const;
  // The home and cache folders given to up, without a trailing "/".
  std::string HomeFolder() const { return root_ + "/home"; }
  std::string CacheFolder() const { return root_ + "/cache"; }
  // The folder of up's downloads in the cache folder, with a trailing "/".
  std::string DownloadFolder() const { return CacheFolder() + "/zuvola-up-downloads/"; }
  // The single-instance lock in the home folder.
  std::string LockFile() const { return HomeFolder() + "/.cache/zuvola-up/veza565.lock"; }
  void WriteFile(const std::string& relative, const std::string& bytes) const;
  std::string ReadFile(const std::string& relative) const;

 private:
  std::string root_;
  std::string folder_;
};

// One started up: its reported lines, gathered on a thread of their own.
class UpRun {
 public:
  // Starts folder's up with the arguments, the queued message box answers ("6,1") and further environment
  // entries ("NAME=value", which may replace the folder's own), through the wrapper command when one is given (a
  // command line that ends with the program to run and its arguments).
  UpRun(const UpProgramFolder& folder, const std::vector<std::string>& args, const std::string& answers,
        const std::vector<std::string>& environment = {}, const std::vector<std::string>& wrapper = {});
  ~UpRun();

  // Waits until a reported line equals line; false after the seconds have passed.
  bool WaitForLine(const std::string& line, int seconds = testing::kGenerousSeconds);
  // Waits until the process has ended and its output is closed (a process it started and that keeps the output
  // open, such as a restarted updater, is waited for too). False after the seconds have passed.
  bool WaitForEnd(int seconds = testing::kGenerousSeconds);
  std::vector<std::string> Lines() const;
  // The values of every line with that key, in order.
  std::vector<std::string> Values(const std::string& key) const;
  int ProcessId() const { return processId_; }
  int ExitCode() const { return exitCode_; }

 private:
  // What the reader thread gathers. It is shared with that thread, which may outlive the run when a process the
  // updater started keeps the output open.
  struct Output {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
    bool closed = false;
  };
  int processId_ = 0;
  int exitCode_ = -1;
  bool reaped_ = false;
  std::shared_ptr<Output> output_ = std::make_shared<Output>();
  std::thread reader_;
};

// A file the update server offers.
struct ServedFile {
  std::string pathName;
  std::string bytes;
  // The digest the server gives; the file's own when empty.
  std::string md5;
  // Served without a Content-Length (chunked).
  bool chunked = false;
};

// An update server on 127.0.0.1: "/check" answers with the list of the files for the main key (state 0 "无须更新"
// when the list is empty), and with the self entry for the self-update key unless the updater's digest already
// equals it; "/files/<n>" serves file n. A hold routine may keep a file back until a condition holds.
class UpdateServer {
 public:
  UpdateServer(std::vector<ServedFile> files, std::string mainKey);
  // The updater offered for the self-update key.
  void OfferSelf(const std::string& selfKey, const std::string& bytes);
  // Elements put into the file list after the files' own, as JSON text ("0,{}").
  void AddRawElements(const std::string& elements) { rawElements_ = elements; }
  // Called before file n (0-based) is served.
  void HoldBeforeFile(std::function<void(int)> hold) { hold_ = std::move(hold); }
  std::string BaseUrl() const { return server_.BaseUrl(); }
  std::vector<testing::ReceivedRequest> Requests() const { return server_.Requests(); }
  void Start() { server_.Start(); }
  // The bodies of the "/check" requests, in order.
  std::vector<std::string> CheckBodies() const;

 private:
  std::string CheckAnswer(const std::string& body) const;
  std::vector<ServedFile> files_;
  std::string mainKey_;
  std::string selfKey_;
  std::string selfBytes_;
  std::string rawElements_;
  std::function<void(int)> hold_;
  mutable std::mutex mutex_;
  std::vector<std::string> checkBodies_;
  // Last, so that the server stops before the data its handlers use goes.
  testing::LocalHttpServer server_;
};

}  // namespace zuvola::up_test

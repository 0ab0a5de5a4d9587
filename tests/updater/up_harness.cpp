/*
 * Builds a throwaway program folder with the driver copied in as up, starts that up through
 * /usr/bin/env, and gathers its "key=value" report lines, and also runs the update server that up
 * talks to. The constructor of UpRun hands the child's output to a reader thread, which splits it
 * into lines inside an Output it shares with the run; WaitForLine, WaitForEnd and Lines read that
 * Output under its mutex. UpdateServer puts its routes on a LocalHttpServer, so Start must come
 * after construction and after OfferSelf, AddRawElements and HoldBeforeFile. CheckAnswer builds
 * the JSON that "/check" sends back.
 */
#include "up_harness.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/paths.h"
#include "platform/process.h"
#include "updater/md5.h"

namespace zuvola::up_test {

namespace fs = std::filesystem;

namespace {

// The process id keeps separate test processes apart, and this counter keeps folders within one
// process apart, e.g. "zuvola up 1234-1" and then "zuvola up 1234-2".
int folderCounter = 0;

// Only a quote and a backslash get escaped, so a"b becomes "a\"b".
std::string JsonText(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

UpProgramFolder::UpProgramFolder(const std::string& settings) {
  root_ = fs::temp_directory_path() / ("zuvola up " + std::to_string(getpid()) + "-" + std::to_string(++folderCounter));
  // Removes whatever an earlier process with the same id left behind.
  fs::remove_all(root_);
  folder_ = root_ + "/程序 目录";
  fs::create_directories(folder_);
  for (const char* made : {"/tmp", "/work", "/home", "/cache", "/config", "/data"}) {
    fs::create_directories(root_ + made);
  }
  fs::create_directories(RuntimeFolder());
  // The runtime folder is made readable by its owner only (0700), which is the mode expected of
  // XDG_RUNTIME_DIR.
  chmod(RuntimeFolder().c_str(), 0700);
  const fs::path dist = ZUVOLA_DIST_DIR;
  fs::copy_file(fs::path(ZUVOLA_TEST_BIN_DIR) / "up_driver", fs::path(folder_) / "up");
  for (const char* shared : {"XCGUI.so", "布局文件", "资源文件"}) {
    fs::create_symlink(dist / shared, fs::path(folder_) / shared);
  }
  platform::WriteWholeFile(folder_ + "/settings.ini", settings);
}

UpProgramFolder::~UpProgramFolder() {
  std::error_code ignored;
  // Owner permissions on the root are restored first, so a test that took them away does not stop
  // the removal.
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root_, ignored);
}

std::string UpProgramFolder::OwnFolder() const { return RuntimeFolder() + "/zuvola-up/"; }

void UpProgramFolder::WriteFile(const std::string& relative, const std::string& bytes) const {
  fs::create_directories(fs::path(folder_ + relative).parent_path());
  platform::WriteWholeFile(folder_ + relative, bytes);
}

std::string UpProgramFolder::ReadFile(const std::string& relative) const {
  std::string bytes;
  if (!platform::ReadWholeFile(folder_ + relative, bytes)) return "<missing>";
  return bytes;
}

UpRun::UpRun(const UpProgramFolder& folder, const std::vector<std::string>& args, const std::string& answers,
             const std::vector<std::string>& environment, const std::vector<std::string>& wrapper) {
  // env sets the child's own environment and then becomes the updater in the same process.
  platform::ProcessStart start;
  // The argument order is: wrapper, then env with the folder's variables, then the extra entries,
  // then up, then its arguments. env applies its assignments in order, so an extra entry that
  // reuses a name replaces the folder's value.
  start.arguments = wrapper;
  for (const std::string& part :
       {std::string("/usr/bin/env"), "TMPDIR=" + folder.TempFolder(), "HOME=" + folder.HomeFolder(),
        "XDG_RUNTIME_DIR=" + folder.RuntimeFolder(), "XDG_CACHE_HOME=" + folder.CacheFolder(),
        "XDG_CONFIG_HOME=" + folder.Root() + "/config", "XDG_DATA_HOME=" + folder.Root() + "/data",
        "UP_DRIVER_ANSWERS=" + answers}) {
    start.arguments.push_back(part);
  }
  // This is the wrapper's first word, or /usr/bin/env when no wrapper is given.
  start.executable = start.arguments.front();
  for (const std::string& entry : environment) start.arguments.push_back(entry);
  start.arguments.push_back(folder.Path() + "/up");
  for (const std::string& arg : args) start.arguments.push_back(arg);
  start.workingFolder = folder.Root() + "/work";
  start.captureOutput = true;
  start.noInput = true;
  platform::StartedProcess started = platform::StartProcess(start);
  processId_ = started.processId;
  if (processId_ == 0) {
    // With no process there is nothing to read, so marking the output closed lets the waits return
    // at once instead of running out their time.
    output_->closed = true;
    return;
  }
  // The thread captures the shared Output by value, so it can go on safely after the run is
  // destroyed.
  reader_ = std::thread([output = output_, fd = started.outputFd] {
    std::string pending;
    char buffer[4096];
    ssize_t got = 0;
    // An interrupted read is simply retried; the loop ends at end of file or on any other error.
    while ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
      if (got < 0) continue;
      pending.append(buffer, static_cast<std::size_t>(got));
      std::lock_guard<std::mutex> lock(output->mutex);
      // Only whole lines are moved. For example, "total=5\ntot" stores "total=5" and keeps "tot"
      // for the next read.
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        output->lines.push_back(pending.substr(0, end));
      }
      output->changed.notify_all();
    }
    close(fd);
    std::lock_guard<std::mutex> lock(output->mutex);
    output->closed = true;
    output->changed.notify_all();
  });
}

UpRun::~UpRun() {
  // A run that was never reaped is ended and waited for here, so no up outlives its test.
  if (processId_ != 0 && !reaped_) {
    platform::EndProcess(processId_);
    platform::WaitForExit(processId_);
  }
  if (!reader_.joinable()) return;
  // A process that the updater started may still hold the output open: the reader is then left to finish alone.
  std::unique_lock<std::mutex> lock(output_->mutex);
  bool closed = output_->changed.wait_for(lock, std::chrono::seconds(10), [this] { return output_->closed; });
  lock.unlock();
  if (closed) {
    reader_.join();
  } else {
    reader_.detach();
  }
}

bool UpRun::WaitForLine(const std::string& line, int seconds) {
  std::unique_lock<std::mutex> lock(output_->mutex);
  auto seen = [&] { return std::find(output_->lines.begin(), output_->lines.end(), line) != output_->lines.end(); };
  // The wait also stops once the output closes, because no line can arrive after that.
  output_->changed.wait_for(lock, std::chrono::seconds(seconds), [&] { return seen() || output_->closed; });
  return seen();
}

bool UpRun::WaitForEnd(int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  {
    std::unique_lock<std::mutex> lock(output_->mutex);
    // The output must close first; the remaining time on the same deadline then goes to reaping
    // the process every 10 ms.
    if (!output_->changed.wait_until(lock, deadline, [this] { return output_->closed; })) return false;
  }
  while (!reaped_ && std::chrono::steady_clock::now() < deadline) {
    reaped_ = platform::TryReap(processId_, exitCode_);
    if (!reaped_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return reaped_;
}

std::vector<std::string> UpRun::Lines() const {
  std::lock_guard<std::mutex> lock(output_->mutex);
  return output_->lines;
}

std::vector<std::string> UpRun::Values(const std::string& key) const {
  std::vector<std::string> values;
  for (const std::string& line : Lines()) {
    // Matching on the key plus "=" keeps "total" from matching "totals=…". For example, "total=40"
    // yields "40".
    if (line.starts_with(key + "=")) values.push_back(line.substr(key.size() + 1));
  }
  return values;
}

UpdateServer::UpdateServer(std::vector<ServedFile> files, std::string mainKey)
    : files_(std::move(files)), mainKey_(std::move(mainKey)) {
  server_.Routes().Post("/check", [this](const httplib::Request& request, httplib::Response& response) {
    {
      // Handlers run on the server's threads while the test reads CheckBodies, so the list is
      // guarded.
      std::lock_guard<std::mutex> lock(mutex_);
      checkBodies_.push_back(request.body);
    }
    response.set_content(CheckAnswer(request.body), "application/json");
  });
  server_.Routes().Get(R"(/files/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
    int index = std::stoi(request.matches[1]);
    if (index < 0 || index >= static_cast<int>(files_.size())) {
      response.status = 404;
      return;
    }
    // The hold routine runs on the server thread that handles this request, so a hold that blocks
    // keeps the file back.
    if (hold_) hold_(index);
    const ServedFile& file = files_[static_cast<std::size_t>(index)];
    if (!file.chunked) {
      response.set_content(file.bytes, "application/octet-stream");
      return;
    }
    // Each call sends at most 1000 bytes from the offset it is given. For 2500 bytes that is 1000,
    // 1000 and 500, and then done.
    response.set_chunked_content_provider("application/octet-stream",
                                          [bytes = file.bytes](std::size_t offset, httplib::DataSink& sink) {
                                            if (offset < bytes.size()) {
                                              sink.write(bytes.data() + offset, std::min<std::size_t>(1000, bytes.size() - offset));
                                            } else {
                                              sink.done();
                                            }
                                            return true;
                                          });
  });
  server_.Routes().Get("/files/self", [this](const httplib::Request&, httplib::Response& response) {
    response.set_content(selfBytes_, "application/octet-stream");
  });
}

std::vector<std::string> UpdateServer::CheckBodies() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return checkBodies_;
}

void UpdateServer::OfferSelf(const std::string& selfKey, const std::string& bytes) {
  selfKey_ = selfKey;
  selfBytes_ = bytes;
}

std::string UpdateServer::CheckAnswer(const std::string& body) const {
  // The key is the text from the fourth character up to "&list=", and the list is everything after
  // it. For example, "abc=K1&list=x" gives key "K1" and list "x".
  std::string key = body.substr(4, body.find("&list=") - 4);
  std::string list = body.substr(body.find("&list=") + 6);
  // The self-update key is checked first. When the self bytes' digest appears anywhere in the
  // list, the answer is state 0.
  if (!selfKey_.empty() && key == selfKey_) {
    std::string digest = Md5HexOfBytes(selfBytes_);
    if (list.find(digest) != std::string::npos) return R"({"state":0,"msg":"无须更新"})";
    return R"({"state":1,"list":[{"pathName":"/up","url":)" + JsonText(BaseUrl() + "/files/self") +
           R"(,"md5":")" + digest + R"("}]})";
  }
  // A key that matches neither gets state 0 "密钥无效".
  if (key != mainKey_) return R"({"state":0,"msg":"密钥无效"})";
  if (files_.empty() && rawElements_.empty()) return R"({"state":0,"msg":"无须更新"})";
  std::string entries;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const ServedFile& file = files_[i];
    if (!entries.empty()) entries += ",";
    entries += "{\"pathName\":" + JsonText(file.pathName) + ",\"url\":" +
               JsonText(BaseUrl() + "/files/" + std::to_string(i)) + ",\"md5\":" +
               JsonText(file.md5.empty() ? Md5HexOfBytes(file.bytes) : file.md5) + "}";
  }
  // The raw elements go after the files, with a comma only when entries already came before them.
  if (!rawElements_.empty()) entries += (entries.empty() ? "" : ",") + rawElements_;
  return R"({"state":1,"list":[)" + entries + "]}";
}

}  // namespace zuvola::up_test

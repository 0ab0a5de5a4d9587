#include "shell_harness.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/paths.h"
#include "platform/process.h"

namespace zuvola::shell_test {

namespace fs = std::filesystem;

namespace {

// Shared by every ProgramFolder in the process; with the process id it keeps roots distinct, e.g.
// process 4711's second folder is "zuvola shell 4711-2".
int folderCounter = 0;

// Only the first '=' splits, so "a=b=c" maps "a" to "b=c"; a repeated key keeps its last value,
// and other lines are ignored.
void ParseLine(const std::string& line, ShellRun& run) {
  if (line == "done") {
    run.finished = true;
    return;
  }
  std::size_t equals = line.find('=');
  if (equals != std::string::npos) run.findings[line.substr(0, equals)] = line.substr(equals + 1);
}

}  // namespace

ProgramFolder::ProgramFolder(const std::string& settings, bool withUpdater, const std::string& driver)
    : driver_(driver) {
  root_ = fs::temp_directory_path() / ("zuvola shell " + std::to_string(getpid()) + "-" +
                                       std::to_string(++folderCounter));
  folder_ = root_ + "/程序 目录";
  workingFolder_ = root_ + "/工作 目录";
  fs::create_directories(folder_);
  fs::create_directories(workingFolder_);
  const fs::path dist = ZUVOLA_DIST_DIR;
  const fs::path tests = ZUVOLA_TEST_BIN_DIR;
  fs::copy_file(tests / driver_, fs::path(folder_) / driver_);
  if (withUpdater) fs::copy_file(tests / "stand_in_up", fs::path(folder_) / "up");
  for (const char* shared : {"XCGUI.so", "布局文件", "资源文件"}) {
    fs::create_symlink(dist / shared, fs::path(folder_) / shared);
  }
  platform::WriteWholeFile(folder_ + "/settings.ini", settings);
}

ProgramFolder::~ProgramFolder() {
  // Errors are swallowed so the destructor never throws.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

ShellRun ProgramFolder::Run(const std::string& scenario, const std::string& extra, bool waitForEnd,
                            int timeoutSeconds, int signalAtDone, const std::function<void()>& atDone) {
  platform::ProcessStart start;
  start.executable = folder_ + "/" + driver_;
  start.arguments = {start.executable, scenario, extra};
  start.workingFolder = workingFolder_;
  start.captureOutput = true;
  platform::StartedProcess started = platform::StartProcess(start);
  ShellRun run;
  run.processId = started.processId;
  // The start failed: finished stays false and exitCode -1.
  if (started.processId == 0) return run;

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  std::string pending;
  bool open = true;
  bool actedAtDone = false;
  while (open && std::chrono::steady_clock::now() < deadline && (waitForEnd || !run.finished)) {
    pollfd watch{started.outputFd, POLLIN, 0};
    // The 100 ms poll keeps the deadline checked while the driver is silent.
    if (poll(&watch, 1, 100) <= 0) continue;
    char buffer[4096];
    ssize_t got = read(started.outputFd, buffer, sizeof buffer);
    if (got <= 0) {
      open = false;
      break;
    }
    pending.append(buffer, static_cast<std::size_t>(got));
    // Only complete lines are parsed; a partial line waits in pending for its newline.
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      ParseLine(pending.substr(0, end), run);
      if (run.finished && signalAtDone != 0) {
        kill(started.processId, signalAtDone);
        // Zeroing makes the signal go out only once.
        signalAtDone = 0;
      }
      if (run.finished && !actedAtDone && atDone) {
        actedAtDone = true;
        atDone();
      }
    }
  }
  close(started.outputFd);
  if (waitForEnd) {
    // Reaping shares the reading deadline, so a run that used it up gets no further wait.
    while (std::chrono::steady_clock::now() < deadline) {
      if (platform::TryReap(started.processId, run.exitCode)) {
        run.ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  if (!waitForEnd && run.finished) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    run.aliveAfterFindings = platform::ProcessIsRunning(started.processId);
  }
  // An unreaped process (not awaited or timed out) is ended and waited for, so none outlives the
  // test.
  if (!run.ended) {
    platform::EndProcess(started.processId);
    platform::WaitForExit(started.processId);
  }
  return run;
}

std::string ProgramFolder::UpdaterRecord(int seconds) const {
  std::string record;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!platform::ReadWholeFile(folder_ + "/up_arguments.txt", record) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return record;
}

}  // namespace zuvola::shell_test

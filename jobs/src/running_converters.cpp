#include "jobs/detail/running_converters.h"

#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <vector>

#include "jobs/tool_runner.h"
#include "platform/command_line.h"

namespace zuvola {
namespace {

std::mutex& RecordLock() {
  static std::mutex lock;
  return lock;
}

std::set<int>& RunningIds() {
  static std::set<int> ids;
  return ids;
}

}  // namespace

namespace detail {

platform::StartedProcess StartConverterProcess(const std::string& executable, std::string_view commandLine,
                                               const std::string& workingFolder) {
  platform::ProcessStart start;
  start.executable = executable;
  start.arguments = platform::SplitCommandLine(commandLine);
  start.workingFolder = workingFolder;
  start.captureOutput = true;
  // The converter is given no standard input: it has nothing to read, and it must not take the user's terminal.
  start.noInput = true;
  std::lock_guard<std::mutex> guard(RecordLock());
  platform::StartedProcess started = platform::StartProcess(start);
  if (started.processId != 0) RunningIds().insert(started.processId);
  return started;
}

int ReapConverterProcess(int processId) {
  // A tool may close its output and still run: it stays in the record, where EndRunningConverters finds it, until it
  // has ended. Waiting with WNOWAIT leaves it unreaped, so its id is still its own when it leaves the record.
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(processId), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  {
    std::lock_guard<std::mutex> guard(RecordLock());
    RunningIds().erase(processId);
  }
  return platform::WaitForExit(processId);
}

}  // namespace detail

std::vector<int> RunningConverterIds() {
  std::lock_guard<std::mutex> guard(RecordLock());
  return {RunningIds().begin(), RunningIds().end()};
}

void EndRunningConverters() {
  // The lock is held while the signals go out: a recorded id is not reaped before it is dropped from the record, so
  // every id signalled here still belongs to the converter that was started under it.
  std::lock_guard<std::mutex> guard(RecordLock());
  for (int processId : RunningIds()) platform::EndProcess(processId);
}

}  // namespace zuvola

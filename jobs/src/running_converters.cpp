#include "jobs/detail/running_converters.h"

#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <map>
#include <vector>

#include "common/text_helpers.h"
#include "jobs/job_outputs.h"
#include "jobs/tool_runner.h"
#include "platform/command_line.h"

namespace zuvola {
namespace {

std::mutex& RecordLock() {
  static std::mutex lock;
  return lock;
}

// The running converters: process id -> executable path.
std::map<int, std::string>& RunningConverters() {
  static std::map<int, std::string> converters;
  return converters;
}

// Set under the record's lock when the program closes: no converter is started after that.
bool closing = false;

// True for the converters that end with the program (ffmpeg and ImageMagick). The PDF tool is left to finish the
// file it is writing, which it puts in place only once it is whole.
bool EndsWithProgram(const std::string& executable) { return FileNameFromPath(executable, true) != "PdfTool"; }

}  // namespace

namespace detail {

platform::StartedProcess StartConverterProcess(const std::string& executable, std::string_view commandLine,
                                               const std::string& workingFolder) {
  platform::ProcessStart start;
  start.executable = executable;
  start.arguments = platform::SplitCommandLine(commandLine);
  // The video and PDF lines leave the program-name slot empty; the converter gets its own name there, as a process
  // list shows it and as the converter names itself in its messages. A line that names its program keeps that name.
  if (start.arguments.empty()) start.arguments.emplace_back();
  if (start.arguments.front().empty()) start.arguments.front() = FileNameFromPath(executable, true);
  start.workingFolder = workingFolder;
  start.captureOutput = true;
  // The converter is given no standard input: it has nothing to read, and it must not take the user's terminal.
  start.noInput = true;
  // Should the program end in any other way than its close (killed, crashed), the system ends the converter with it,
  // so that it does not run on for nobody. The runner's thread, which starts it, waits for it to end.
  start.endsWithParent = EndsWithProgram(executable);
  std::lock_guard<std::mutex> guard(RecordLock());
  if (closing) return {};
  platform::StartedProcess started = platform::StartProcess(start);
  if (started.processId != 0) RunningConverters().emplace(started.processId, executable);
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
    RunningConverters().erase(processId);
  }
  return platform::WaitForExit(processId);
}

}  // namespace detail

std::vector<int> RunningConverterIds() {
  std::lock_guard<std::mutex> guard(RecordLock());
  std::vector<int> ids;
  for (const auto& [processId, executable] : RunningConverters()) ids.push_back(processId);
  return ids;
}

void EndRunningConverters(bool forGood) {
  {
    // The lock is held while the signals go out and the ends are awaited: a recorded id is not reaped before it is
    // dropped from the record, so every id used here still belongs to the converter that was started under it.
    std::lock_guard<std::mutex> guard(RecordLock());
    if (forGood) closing = true;
    std::vector<int> ended;
    for (const auto& [processId, executable] : RunningConverters()) {
      if (!EndsWithProgram(executable)) continue;
      if (platform::EndProcess(processId)) ended.push_back(processId);
    }
    // A converter writes nothing more once it has ended, so the files it was writing can then be removed for good.
    for (int processId : ended) {
      siginfo_t info{};
      while (waitid(P_PID, static_cast<id_t>(processId), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
      }
    }
  }
  // The program ends right after this, before its workers could remove what their ended converters had written.
  RemoveUnfinishedOutputs(forGood);
}

}  // namespace zuvola

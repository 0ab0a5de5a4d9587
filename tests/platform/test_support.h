// Shared helpers of the platform tests.
#pragma once

#include <unistd.h>

#include <string>

#include "platform/process.h"

namespace platform::testing {

inline std::string ChildProgram() { return std::string(ZUVOLA_TEST_BIN_DIR) + "/platform_test_child"; }

// Reads a pipe to its end.
inline std::string ReadAll(int fd) {
  std::string out;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(got));
  close(fd);
  return out;
}

// Runs the child program with the given arguments; returns its exit code and fills output with stdout+stderr.
inline int RunChild(const std::vector<std::string>& arguments, std::string& output) {
  ProcessStart start;
  start.executable = ChildProgram();
  start.arguments = {"platform_test_child"};
  start.arguments.insert(start.arguments.end(), arguments.begin(), arguments.end());
  start.captureOutput = true;
  StartedProcess started = StartProcess(start);
  if (started.processId == 0) return -1000;
  output = ReadAll(started.outputFd);
  return WaitForExit(started.processId);
}

// A folder of its own under the temporary folder, removed with everything in it at the end of the test.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = "/tmp/zuvola-test-XXXXXX";
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    ProcessStart start{"/bin/rm", {"rm", "-rf", path_}};
    WaitForExit(StartProcess(start).processId);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A copy of the child program under a name no other test uses, so that tests that look processes up by name can run
// side by side. The copy is made in folder.
inline std::string UniquelyNamedChild(const ScratchFolder& folder, const std::string& stem) {
  std::string name = stem + "-" + std::to_string(getpid());
  std::string path = folder.path() + "/" + name;
  ProcessStart copy{"/bin/cp", {"cp", ChildProgram(), path}};
  WaitForExit(StartProcess(copy).processId);
  return path;
}

}  // namespace platform::testing

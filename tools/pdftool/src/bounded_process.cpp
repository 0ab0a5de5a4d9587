#include "pdftool/bounded_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "pdftool/signal_cleanup.h"
#include "platform/paths.h"

extern char** environ;

namespace zuvola::pdftool {
namespace {

// The environment for the child: this program's, with TMPDIR naming the child's own folder.
std::vector<std::string> ChildEnvironment(const std::string& folder) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string_view(*entry).starts_with("TMPDIR=")) continue;
    environment.emplace_back(*entry);
  }
  environment.push_back("TMPDIR=" + folder);
  return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Lowers the child's limit of the resource to the value given, keeping a lower limit that this program was given
// already: a soft limit that the user set lower stays, though it could be raised up to the hard one. `extra` more is
// the hard limit, past the soft one. False when it cannot be set.
bool LowerLimit(int resource, rlim_t soft, rlim_t extra) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0) return false;
  rlim_t hard = std::min(limit.rlim_max, soft + extra);
  limit = {std::min({hard, soft, limit.rlim_cur}), hard};
  return setrlimit(resource, &limit) == 0;
}

// In the child, between fork and exec: only calls that are safe there. Never returns.
[[noreturn]] void BecomeChild(const BoundedRun& run, int parent, int outputFd, char** argv, char** envp) {
  // Killed with this program, even when a signal that cannot be caught ends it; and if it ended already, at once.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  // Past the soft limit the child gets SIGXCPU, which ends it; the hard limit ends one that ignores that.
  if (!LowerLimit(RLIMIT_CPU, static_cast<rlim_t>(run.cpuSeconds), 5)) _exit(127);
  // Past this limit the child's requests for memory fail, and it ends with an error of its own.
  if (run.addressSpace != 0 && !LowerLimit(RLIMIT_AS, static_cast<rlim_t>(run.addressSpace), 0)) _exit(127);
  int input = open("/dev/null", O_RDONLY);
  if (input < 0 || dup2(input, STDIN_FILENO) < 0 || dup2(outputFd, STDOUT_FILENO) < 0 ||
      dup2(outputFd, STDERR_FILENO) < 0 || chdir(run.folder.c_str()) != 0) {
    _exit(127);
  }
  if (run.inheritedFd >= 0 && fcntl(run.inheritedFd, F_SETFD, 0) != 0) _exit(127);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(run.executable.c_str(), argv, envp);
  _exit(127);
}

// In a child of CallBounded: an allocation that fails ends it at once with its own exit code, so that running out of
// memory within the bound can never pass for any other failure.
[[noreturn]] void OutOfMemory() { _exit(kOutOfMemoryExitCode); }

[[noreturn]] void BecomeCalledChild(const std::function<std::string()>& work, std::uint64_t addressSpace,
                                    int cpuSeconds, int parent, int outputFd) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  DropSignalCleanup();
  if (kCallsAreBounded && !LowerLimit(RLIMIT_AS, static_cast<rlim_t>(addressSpace), 0)) _exit(127);
  if (cpuSeconds > 0 && !LowerLimit(RLIMIT_CPU, static_cast<rlim_t>(cpuSeconds), 5)) _exit(127);
  std::set_new_handler(OutOfMemory);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const std::string output = work();
  _exit(platform::WriteAll(outputFd, output.data(), output.size(), nullptr) ? 0 : 127);
}

// Starts a child that runs become(parent, outputFd), which never returns, collects what it writes to outputFd and
// waits for its end.
BoundedResult RunChild(const std::function<void(int parent, int outputFd)>& become,
                       const std::function<void(std::string_view)>& onOutput = {}) {
  BoundedResult result;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    result.error = errno;
    return result;
  }
  pid_t child;
  {
    // A signal between the start and the record would leave the child unknown to the handler.
    SignalsHeld held;
    int parent = static_cast<int>(getpid());
    child = fork();
    if (child == 0) {
      close(pipeFds[0]);
      become(parent, pipeFds[1]);
    }
    if (child > 0) EndOnSignal(static_cast<int>(child));
  }
  close(pipeFds[1]);
  if (child < 0) {
    result.error = errno;
    close(pipeFds[0]);
    return result;
  }
  result.started = true;
  char buffer[65536];
  ssize_t got;
  while ((got = read(pipeFds[0], buffer, sizeof buffer)) != 0) {
    if (got > 0 && onOutput) {
      onOutput(std::string_view(buffer, static_cast<std::size_t>(got)));
    } else if (got > 0) {
      result.output.append(buffer, static_cast<std::size_t>(got));
    } else if (errno != EINTR) {
      break;
    }
  }
  close(pipeFds[0]);
  // The ended child is left unreaped until its record is dropped, so the handler can never signal another process
  // that has come to hold its id.
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  int status = 0;
  {
    SignalsHeld held;
    waitpid(child, &status, 0);
    EndOnSignal(0);
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  return result;
}

}  // namespace

BoundedResult RunBounded(const BoundedRun& run) {
  std::vector<std::string> arguments = run.arguments;
  std::vector<std::string> environment = ChildEnvironment(run.folder);
  std::vector<char*> argv = Pointers(arguments), envp = Pointers(environment);
  return RunChild([&](int parent, int outputFd) { BecomeChild(run, parent, outputFd, argv.data(), envp.data()); },
                  run.onOutput);
}

BoundedResult CallBounded(const std::function<std::string()>& work, std::uint64_t addressSpace, int cpuSeconds) {
  return RunChild(
      [&](int parent, int outputFd) { BecomeCalledChild(work, addressSpace, cpuSeconds, parent, outputFd); });
}

int GhostscriptCpuSecondsFor(int pages) {
  constexpr int kPerHundredPages = 120;
  // Past the ceiling's page count the sum below is not even formed, so no page count can overflow it.
  if (pages > kGhostscriptCpuSecondsCeiling / kPerHundredPages * 100) return kGhostscriptCpuSecondsCeiling;
  int hundreds = std::max(1, (pages + 99) / 100);
  return kPerHundredPages * hundreds;
}

}  // namespace zuvola::pdftool

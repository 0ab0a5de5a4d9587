#include "pdftool/bounded_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "pdftool/signal_cleanup.h"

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

// In the child, between fork and exec: only calls that are safe there. Never returns.
[[noreturn]] void BecomeChild(const BoundedRun& run, int parent, int outputFd, char** argv, char** envp) {
  // Killed with this program, even when a signal that cannot be caught ends it; and if it ended already, at once.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  // Past the soft limit the child gets SIGXCPU, which ends it; the hard limit ends one that ignores that. A lower
  // limit that this program was given already stays, as it cannot be raised.
  rlimit cpu{};
  if (getrlimit(RLIMIT_CPU, &cpu) != 0) _exit(127);
  rlim_t hard = std::min(cpu.rlim_max, static_cast<rlim_t>(run.cpuSeconds) + 5);
  cpu = {std::min(hard, static_cast<rlim_t>(run.cpuSeconds)), hard};
  if (setrlimit(RLIMIT_CPU, &cpu) != 0) _exit(127);
  int input = open("/dev/null", O_RDONLY);
  if (input < 0 || dup2(input, STDIN_FILENO) < 0 || dup2(outputFd, STDOUT_FILENO) < 0 ||
      dup2(outputFd, STDERR_FILENO) < 0 || chdir(run.folder.c_str()) != 0) {
    _exit(127);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(run.executable.c_str(), argv, envp);
  _exit(127);
}

}  // namespace

BoundedResult RunBounded(const BoundedRun& run) {
  BoundedResult result;
  std::vector<std::string> arguments = run.arguments;
  std::vector<std::string> environment = ChildEnvironment(run.folder);
  std::vector<char*> argv = Pointers(arguments), envp = Pointers(environment);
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
    if (child == 0) BecomeChild(run, parent, pipeFds[1], argv.data(), envp.data());
    if (child > 0) EndOnSignal(static_cast<int>(child));
  }
  close(pipeFds[1]);
  if (child < 0) {
    result.error = errno;
    close(pipeFds[0]);
    return result;
  }
  result.started = true;
  char buffer[4096];
  ssize_t got;
  while ((got = read(pipeFds[0], buffer, sizeof buffer)) != 0) {
    if (got > 0) {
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

int GhostscriptCpuSecondsFor(int pages) {
  constexpr int kPerHundredPages = 120;
  // Past the ceiling's page count the sum below is not even formed, so no page count can overflow it.
  if (pages > kGhostscriptCpuSecondsCeiling / kPerHundredPages * 100) return kGhostscriptCpuSecondsCeiling;
  int hundreds = std::max(1, (pages + 99) / 100);
  return kPerHundredPages * hundreds;
}

}  // namespace zuvola::pdftool

#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/ascii.h"
#include "platform/command_line.h"

extern char** environ;

namespace platform {
namespace {

// The state letter of /proc/<id>/stat, or '\0' when the process does not exist.
char ProcessState(int processId) {
  std::ifstream stat("/proc/" + std::to_string(processId) + "/stat");
  std::string content;
  if (!stat || !std::getline(stat, content)) return '\0';
  // The name field is in parentheses and may hold blanks or parentheses itself; the state follows the last ")".
  std::size_t close = content.rfind(')');
  if (close == std::string::npos || close + 2 >= content.size()) return '\0';
  return content[close + 2];
}

int DecodeWaitStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Starts the child with posix_spawn. outputFd, when not -1, becomes its standard output and standard error. Returns 0
// with pid set, or the errno of a start that failed; glibc's posix_spawn reports a failed exec as its result, so a
// start that fails leaves no child behind.
int SpawnChild(const ProcessStart& start, char* const* argv, int outputFd, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outputFd >= 0) {
    // dup2 clears close-on-exec on the targets, so only these two descriptors of the pipe reach the child.
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO);
  }
  if (start.noInput) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!start.workingFolder.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, start.workingFolder.c_str());
  }

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The child starts with default signal handling and an empty signal mask, whatever the parent has set.
  sigset_t defaults;
  sigfillset(&defaults);
  sigset_t empty;
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &empty);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  int error = posix_spawn(&pid, start.executable.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error;
}

// What follows runs in a child between fork and exec, where another thread of the parent may have held any lock at
// the fork: only calls that are safe in a signal handler are made there, and nothing is allocated.

// Sends the child's errno to the parent through the error pipe and ends the child.
[[noreturn]] void FailChild(int errorFd) {
  int error = errno;
  while (write(errorFd, &error, sizeof error) < 0 && errno == EINTR) {
  }
  _exit(127);
}

// Puts fd in the place of target without close-on-exec; a descriptor that already is target only loses the flag.
bool PutDescriptor(int fd, int target) {
  if (fd == target) return fcntl(fd, F_SETFD, 0) == 0;
  return dup2(fd, target) == target;
}

// Starts a child that ends with this process: posix_spawn has no way to set the parent-death signal, which the child
// must set in itself before it runs the program, so the child is made by fork and exec. Returns as SpawnChild does;
// a child that could not run the program reports its errno through a pipe that the exec closes, and is reaped.
int StartTiedChild(const ProcessStart& start, char* const* argv, int outputFd, pid_t& pid) {
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) return errno;
  // Every signal stays blocked in the child until its handlers are back at their defaults: one that came earlier
  // would run this program's handler in the child.
  sigset_t all;
  sigset_t saved;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &saved);
  const pid_t parent = getpid();
  pid = fork();
  if (pid == 0) {
    close(errorPipe[0]);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int number = 1; number < NSIG; ++number) sigaction(number, &defaults, nullptr);
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) FailChild(errorPipe[1]);
    // The parent may have ended before the signal was set, and then the child has been given to another process.
    if (getppid() != parent) _exit(127);
    if (outputFd >= 0 && (!PutDescriptor(outputFd, STDOUT_FILENO) || !PutDescriptor(outputFd, STDERR_FILENO))) {
      FailChild(errorPipe[1]);
    }
    if (start.noInput) {
      int input = open("/dev/null", O_RDONLY);
      if (input < 0 || !PutDescriptor(input, STDIN_FILENO)) FailChild(errorPipe[1]);
      if (input != STDIN_FILENO) close(input);
    }
    if (!start.workingFolder.empty() && chdir(start.workingFolder.c_str()) != 0) FailChild(errorPipe[1]);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(start.executable.c_str(), argv, environ);
    FailChild(errorPipe[1]);
  }
  int forkError = pid < 0 ? errno : 0;
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  close(errorPipe[1]);
  if (forkError != 0) {
    close(errorPipe[0]);
    return forkError;
  }
  int childError = 0;
  ssize_t got = 0;
  while ((got = read(errorPipe[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
  }
  close(errorPipe[0]);
  if (got != static_cast<ssize_t>(sizeof childError)) return 0;  // the exec closed the pipe: the program runs
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return childError != 0 ? childError : ECHILD;
}

}  // namespace

StartedProcess StartProcess(const ProcessStart& start) {
  StartedProcess result;
  int pipeFds[2] = {-1, -1};
  if (start.captureOutput && pipe2(pipeFds, O_CLOEXEC) != 0) {
    result.error = errno;
    return result;
  }

  std::vector<char*> argv;
  argv.reserve(start.arguments.size() + 2);
  std::string program = start.executable;
  if (start.arguments.empty()) argv.push_back(program.data());
  for (const std::string& argument : start.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  int error = start.endsWithParent ? StartTiedChild(start, argv.data(), pipeFds[1], pid)
                                   : SpawnChild(start, argv.data(), pipeFds[1], pid);

  if (start.captureOutput) close(pipeFds[1]);
  if (error != 0) {
    if (start.captureOutput) close(pipeFds[0]);
    result.error = error;
    return result;
  }
  result.processId = static_cast<int>(pid);
  result.outputFd = start.captureOutput ? pipeFds[0] : -1;
  return result;
}

StartedProcess StartCommandLine(const std::string& executable, std::string_view commandLine,
                                const std::string& workingFolder, bool captureOutput) {
  ProcessStart start;
  start.executable = executable;
  start.arguments = SplitCommandLine(commandLine);
  start.workingFolder = workingFolder;
  start.captureOutput = captureOutput;
  return StartProcess(start);
}

int WaitForExit(int processId) {
  int status = 0;
  while (true) {
    pid_t result = waitpid(processId, &status, 0);
    if (result == processId) return DecodeWaitStatus(status);
    if (result < 0 && errno == EINTR) continue;
    return -1;
  }
}

bool TryReap(int processId, int& exitCode) {
  int status = 0;
  pid_t result = waitpid(processId, &status, WNOHANG);
  if (result != processId) return false;
  exitCode = DecodeWaitStatus(status);
  return true;
}

bool StartDetached(const ProcessStart& start) {
  StartedProcess started = StartProcess(start);
  if (started.processId == 0) return false;
  std::thread([pid = started.processId] { WaitForExit(pid); }).detach();
  return true;
}

int OwnProcessId() { return static_cast<int>(getpid()); }

bool ProcessIsRunning(int processId) {
  if (processId <= 0) return false;
  char state = ProcessState(processId);
  return state != '\0' && state != 'Z' && state != 'X';
}

bool EndProcess(int processId) {
  if (processId <= 0) return false;
  return kill(static_cast<pid_t>(processId), SIGKILL) == 0;
}

std::string ProcessExecutableName(int processId) {
  std::string base = "/proc/" + std::to_string(processId);
  std::string target(4096, '\0');
  ssize_t length = readlink((base + "/exe").c_str(), target.data(), target.size() - 1);
  if (length > 0) {
    target.resize(static_cast<std::size_t>(length));
    // A replaced or removed executable reads as "<path> (deleted)".
    constexpr std::string_view kDeleted = " (deleted)";
    if (target.size() > kDeleted.size() && target.ends_with(kDeleted)) target.resize(target.size() - kDeleted.size());
    return target.substr(target.find_last_of('/') + 1);
  }
  // Another user's process: only the short name the kernel keeps is readable.
  std::ifstream comm(base + "/comm");
  std::string name;
  if (comm && std::getline(comm, name)) return name;
  return {};
}

int FindProcessIdByExecutableName(std::string_view name, bool exact) {
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return 0;
  std::vector<int> ids;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    long id = std::strtol(entry->d_name, &end, 10);
    if (end != entry->d_name && *end == '\0' && id > 0) ids.push_back(static_cast<int>(id));
  }
  closedir(proc);
  std::sort(ids.begin(), ids.end());

  const std::string wanted = exact ? std::string(name) : AsciiLower(name);
  for (int id : ids) {
    if (!ProcessIsRunning(id)) continue;
    std::string executable = ProcessExecutableName(id);
    if (executable.empty()) continue;
    if ((exact ? executable : AsciiLower(executable)) == wanted) return id;
  }
  return 0;
}

void EndBySignal(int signal) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}

}  // namespace platform

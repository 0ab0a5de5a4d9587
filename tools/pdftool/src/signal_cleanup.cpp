#include "pdftool/signal_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/process.h"

namespace zuvola::pdftool {
namespace {

constexpr int kHandledSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// The handler may only read fixed memory, so the paths are kept in slots of their own rather than in strings.
struct RecordedPath {
  volatile sig_atomic_t used = 0;
  bool folder = false;
  char path[PATH_MAX] = {};
};

RecordedPath gPaths[4];
volatile sig_atomic_t gChild = 0;

// Removes the files directly in the folder with system calls only, which a signal handler may make: the library's
// folder listing allocates memory.
void EmptyFolder(const char* folder) {
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  alignas(8) char entries[4096];
  long got;
  while ((got = syscall(SYS_getdents64, fd, entries, sizeof entries)) > 0) {
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) unlinkat(fd, name, 0);
    }
  }
  close(fd);
}

void OnTerminationSignal(int signal) {
  int child = gChild;
  if (child > 0) {
    // The child is reaped before its files go, so it can write none after they are removed.
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  for (RecordedPath& recorded : gPaths) {
    if (!recorded.used) continue;
    if (recorded.folder) {
      EmptyFolder(recorded.path);
      rmdir(recorded.path);
    } else {
      unlink(recorded.path);
    }
  }
  platform::EndBySignal(signal);
}

}  // namespace

SignalsHeld::SignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : kHandledSignals) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void InstallSignalCleanup() {
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // While one of them is handled the others wait, so the cleanup runs once.
  for (int signal : kHandledSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kHandledSignals) sigaction(signal, &action, nullptr);
}

void DropSignalCleanup() {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (int signal : kHandledSignals) sigaction(signal, &standard, nullptr);
}

bool RemoveOnSignal(const std::string& path, bool folder) {
  if (path.size() >= PATH_MAX) return false;
  // The handler never sees a slot half written.
  SignalsHeld held;
  for (RecordedPath& recorded : gPaths) {
    if (recorded.used) continue;
    std::memcpy(recorded.path, path.c_str(), path.size() + 1);
    recorded.folder = folder;
    recorded.used = 1;
    return true;
  }
  return false;
}

void KeepOnSignal(const std::string& path) {
  SignalsHeld held;
  for (RecordedPath& recorded : gPaths) {
    if (recorded.used && path == recorded.path) recorded.used = 0;
  }
}

void EndOnSignal(int processId) {
  SignalsHeld held;
  gChild = processId;
}

}  // namespace zuvola::pdftool

#include "app/shutdown.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "jobs/tool_runner.h"
#include "platform/process.h"

namespace zuvola {
namespace {

// The end of the pipe on which the signal handler notes a signal; -1 until the handler is installed.
std::atomic<int> signalNoteFd{-1};

// Runs on whatever thread the signal interrupts, so it only writes one byte, which is safe there. The pipe does not
// block: when it is full, an end is noted already.
void NoteEndSignal(int number) {
  int savedErrno = errno;
  unsigned char byte = static_cast<unsigned char>(number);
  ssize_t ignored = write(signalNoteFd.load(std::memory_order_relaxed), &byte, 1);
  (void)ignored;
  errno = savedErrno;
}

// The thread that ends the program once a signal has been noted.
void WaitForEndSignal(int noteFd) {
  unsigned char number = 0;
  while (true) {
    ssize_t got = read(noteFd, &number, 1);
    if (got == 1) EndProgram(number);
    if (got < 0 && errno == EINTR) continue;
    return;
  }
}

}  // namespace

void EndProgram(int signal) {
  // Only the converters that this program started are ended, never another user's process that has the same name.
  EndRunningConverters(true);
  if (signal != 0) {
    // A shell, a session manager or a terminal tells an interrupted run from a finished one by the cause of its end,
    // so the process ends by the signal that asked it to, by that signal's default action.
    platform::EndBySignal(signal);
  }
  // The process ends at once, with every window and thread; the orderly release of the globals does not run.
  _exit(0);
}

void EndProgramForLostDisplay() {
  EndRunningConverters(true);
  // Nothing of the program can be shown any more and its work was cut off: the exit code says that it failed, as an
  // X program's does when its display goes away.
  _exit(kLostDisplayExitCode);
}

int OnWindowDestroy(BOOL*) { EndProgram(); }

int OnWindowDestroyAdapter(BOOL* handled) { return OnWindowDestroy(handled); }

void EndProgramOnSignals() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  signalNoteFd.store(fds[1]);
  std::thread(WaitForEndSignal, fds[0]).detach();

  struct sigaction action {};
  action.sa_handler = NoteEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : {SIGTERM, SIGHUP, SIGINT}) {
    struct sigaction before {};
    if (sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(number, &action, nullptr);
  }
}

}  // namespace zuvola

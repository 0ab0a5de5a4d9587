#include "jobs/tool_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "common/text_helpers.h"
#include "jobs/detail/running_converters.h"
#include "jobs/detail/tool_output.h"
#include "platform/paths.h"

namespace zuvola {
namespace {

// One read takes at most this many bytes; each read is reported as one chunk.
constexpr std::size_t kReadSize = 1023;

// ffmpeg writes one line of its summary in several pieces ("  Duration: ", the clock, ", start: "), microseconds
// apart. A reader that woke at the first piece would report a line per piece, so the runner lets the output settle
// this long after waking before it reads, unless a whole read is already waiting: the read then takes the same bytes
// either way, and a tool that writes much is not slowed to one read per pause. A cue that a read still cuts apart is
// found all the same, as the unfinished line is searched again with the next read.
constexpr int kSettleMicroseconds = 5000;

// Without a process descriptor the runner looks at the tool's state this often while its pipe is quiet.
constexpr int kExitCheckMilliseconds = 100;

// One run's reading: the parsing state, the caller's callback and log.
class OutputReader {
 public:
  OutputReader(int itemIndex, const ToolProgressCallback& callback, std::string* logOut)
      : itemIndex_(itemIndex), callback_(callback), logOut_(logOut) {}

  // Takes in the bytes of one read: makes the chunk, reads its cues (together with a line that the previous read left
  // unfinished), reports it and logs it. An empty chunk is dropped unseen.
  void TakeInRead(std::string_view bytes) {
    std::string chunk = detail::TakeInRead(state_, bytes);
    if (chunk.empty()) return;
    if (callback_) callback_(itemIndex_, state_.statusText, state_.timeText, state_.durationText);
    if (logOut_ != nullptr) {
      logOut_->append(chunk);
      logOut_->append("\r\n");
    }
  }

 private:
  int itemIndex_;
  const ToolProgressCallback& callback_;
  std::string* logOut_;
  detail::ToolOutputState state_;
};

// The number of bytes waiting in the pipe; 0 when the system does not say.
std::size_t BytesWaiting(int fd) {
  int waiting = 0;
  return ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0 ? static_cast<std::size_t>(waiting) : 0;
}

// A descriptor that becomes readable when the process ends, or -1 when the system has none to give.
int OpenProcessDescriptor(int processId) {
  long descriptor = syscall(SYS_pidfd_open, processId, 0);
  return descriptor < 0 ? -1 : static_cast<int>(descriptor);
}

// True when the tool has ended; it is left unreaped, so its id stays its own.
bool ToolHasEnded(int processId) {
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(processId), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;
  return info.si_pid != 0;
}

// Reads what is left in the pipe once the tool has ended. Everything the tool wrote is in the pipe by now; a process
// that the tool left behind may still hold the pipe open, so the reads stop when the pipe is empty, not at its end.
void ReadRestOfPipe(int outputFd, OutputReader& reader) {
  fcntl(outputFd, F_SETFL, fcntl(outputFd, F_GETFL) | O_NONBLOCK);
  char buffer[kReadSize + 1];
  while (true) {
    ssize_t got = read(outputFd, buffer, kReadSize);
    if (got > 0) {
      reader.TakeInRead(std::string_view(buffer, static_cast<std::size_t>(got)));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return;
  }
}

// The reading loop: blocks in poll until output arrives or the tool ends; reads at most kReadSize bytes a pass.
// Output that is waiting when the tool ends is read by ReadRestOfPipe, so nothing the tool wrote is lost.
void ReadUntilToolEnds(int outputFd, int processId, OutputReader& reader) {
  int processFd = OpenProcessDescriptor(processId);
  pollfd watched[2] = {{outputFd, POLLIN, 0}, {processFd, POLLIN, 0}};
  const int timeout = processFd >= 0 ? -1 : kExitCheckMilliseconds;
  char buffer[kReadSize + 1];

  while (true) {
    int ready = poll(watched, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      // Once every writer has closed the pipe, or the tool has ended, nothing more is coming to wait for.
      bool moreMayCome = (watched[0].revents & POLLHUP) == 0 && (watched[1].revents & POLLIN) == 0;
      if (moreMayCome && BytesWaiting(outputFd) < kReadSize) usleep(kSettleMicroseconds);
      ssize_t got = read(outputFd, buffer, kReadSize);
      if (got > 0) {
        reader.TakeInRead(std::string_view(buffer, static_cast<std::size_t>(got)));
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      break;  // end of the pipe: the tool and everything it started have closed it
    }
    bool ended = processFd >= 0 ? (watched[1].revents & POLLIN) != 0 : ToolHasEnded(processId);
    if (ended) {
      ReadRestOfPipe(outputFd, reader);
      break;
    }
  }
  if (processFd >= 0) close(processFd);
}

}  // namespace

int RunToolWithPipe(const std::string& exePath, int itemIndex, const std::string& argumentLine,
                    const ToolProgressCallback& callback, int* processIdOut, std::string* logOut) {
  if (logOut != nullptr) logOut->clear();
  if (processIdOut != nullptr) *processIdOut = 0;

  if (!platform::PathExists(exePath)) {
    if (logOut != nullptr) *logOut = exePath + " 不存在";
    if (callback) callback(itemIndex, "", "", "");
    return -1;
  }

  platform::StartedProcess tool = detail::StartConverterProcess(exePath, argumentLine, FolderOfPath(exePath));
  if (tool.processId == 0) return -1;  // nothing was started, so nothing ever writes to the pipe
  if (processIdOut != nullptr) *processIdOut = tool.processId;

  OutputReader reader(itemIndex, callback, logOut);
  ReadUntilToolEnds(tool.outputFd, tool.processId, reader);
  close(tool.outputFd);
  return detail::ReapConverterProcess(tool.processId);
}

}  // namespace zuvola

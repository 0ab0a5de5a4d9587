#include "pdftool/source_and_output.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zuvola::pdftool {

void FillStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is taken, which is this one, since the lower ones are open already.
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) close(opened);
  }
}

int OpenSourceFile(const std::string& path, std::string& reason) {
  // Opening a FIFO for reading waits for a writer, and opening a device may wait for it or act on it; a path checked
  // to be a regular file may have come to name either, so the open is told not to wait and the file opened is checked.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    reason = std::strerror(errno);
    return -1;
  }
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    reason = "不是普通文件";
    close(fd);
    return -1;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    reason = std::strerror(errno);
    close(fd);
    return -1;
  }
  if (fd > STDERR_FILENO) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) reason = std::strerror(errno);
  close(fd);
  return moved;
}

bool NothingAt(const std::string& path) {
  struct stat existing {};
  return lstat(path.c_str(), &existing) != 0 && errno == ENOENT;
}

Placing PlaceOutput(const std::string& finishedPath, const std::string& outputPath, bool mayReplace,
                    std::string& reason) {
  if (mayReplace) {
    if (std::rename(finishedPath.c_str(), outputPath.c_str()) == 0) return Placing::kPlaced;
    reason = std::strerror(errno);
    return Placing::kFailed;
  }
  if (syscall(SYS_renameat2, AT_FDCWD, finishedPath.c_str(), AT_FDCWD, outputPath.c_str(), RENAME_NOREPLACE) == 0) {
    return Placing::kPlaced;
  }
  if (errno == EEXIST) return Placing::kTaken;
  // A file system that cannot rename without replacing still makes a second name only where there is none.
  if (errno != EINVAL && errno != ENOSYS) {
    reason = std::strerror(errno);
    return Placing::kFailed;
  }
  if (link(finishedPath.c_str(), outputPath.c_str()) != 0) {
    if (errno == EEXIST) return Placing::kTaken;
    reason = std::strerror(errno);
    return Placing::kFailed;
  }
  unlink(finishedPath.c_str());
  return Placing::kPlaced;
}

}  // namespace zuvola::pdftool

#include "pdftool/file_writing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/paths.h"

namespace zuvola::pdftool {

bool CloseChecked(int fd, std::string& reason) {
  // The descriptor is gone even when close fails, so it is never closed twice.
  if (close(fd) == 0) return true;
  reason = std::strerror(errno);
  return false;
}

bool CopyFileFrom(const std::string& from, std::int64_t offset, const std::string& to, std::string& reason) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    reason = std::strerror(errno);
    return false;
  }
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) {
    reason = std::strerror(errno);
    close(in);
    return false;
  }
  bool ok = lseek(in, offset, SEEK_SET) == offset;
  if (!ok) reason = std::strerror(errno);
  char buffer[65536];
  while (ok) {
    ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      reason = std::strerror(errno);
      ok = false;
    }
    if (got <= 0) break;
    ok = platform::WriteAll(out, buffer, static_cast<std::size_t>(got), &reason);
  }
  close(in);
  std::string closeReason;
  if (!CloseChecked(out, closeReason) && ok) {
    reason = closeReason;
    ok = false;
  }
  return ok;
}

bool FlushToDisk(const std::string& path, std::string& reason) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  bool ok = fsync(fd) == 0;
  if (!ok) reason = std::strerror(errno);
  close(fd);
  return ok;
}

}  // namespace zuvola::pdftool

#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

InstanceLockResult AcquireInstanceLock(const std::string& folder, std::string_view name, std::string& error) {
  // The lock's name becomes part of a file name, so anything but letters, digits, "-" and "_" is replaced.
  std::string safe;
  for (char c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    safe += plain ? c : '_';
  }
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += safe + ".lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return InstanceLockResult::kFailed;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Only a lock that another descriptor holds means another instance; anything else is a failure to report.
    int reason = errno;
    close(fd);
    if (reason == EWOULDBLOCK) return InstanceLockResult::kHeldElsewhere;
    error = path + ": " + std::strerror(reason);
    return InstanceLockResult::kFailed;
  }
  // The descriptor stays open, and the lock held, until the process ends.
  return InstanceLockResult::kTaken;
}

}  // namespace platform

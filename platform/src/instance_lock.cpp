#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "platform/paths.h"

namespace platform {

bool AcquireInstanceLock(std::string_view name) {
  // The lock's name becomes part of a file name, so anything but letters, digits, "-" and "_" is replaced.
  std::string safe;
  for (char c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    safe += plain ? c : '_';
  }
  // The lock is the user's own, as a named event is the session's own: another user's lock file in a shared
  // temporary folder, which this user could not even open, must not keep this user's program from running.
  std::string path = TempFolder() + "." + safe + "-" + std::to_string(getuid()) + ".lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  // The descriptor stays open, and the lock held, until the process ends.
  return true;
}

}  // namespace platform

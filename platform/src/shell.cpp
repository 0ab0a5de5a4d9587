#include "platform/shell.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "platform/process.h"

namespace platform {

bool OpenFolderInFileManager(const std::string& folder) {
  ProcessStart start;
  for (const char* candidate : {"/usr/bin/xdg-open", "/usr/local/bin/xdg-open", "/bin/xdg-open"}) {
    start.executable = candidate;
    // The folder is one argument; "--" is not understood by xdg-open, so a folder that starts with "-" is made
    // relative to the current folder instead.
    std::string target = (!folder.empty() && folder.front() == '-') ? "./" + folder : folder;
    start.arguments = {"xdg-open", target};
    if (StartDetached(start)) return true;
  }
  return false;
}

bool RandomBytes(std::uint8_t* buffer, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    ssize_t got = getrandom(buffer + filled, size - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::memset(buffer, 0, size);
      return false;
    }
    filled += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace platform

#include "platform/temporary_files.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdint>

#include "platform/shell.h"

namespace platform {
namespace {

constexpr int kAttempts = 100;

// Eight hexadecimal digits from the system's random source; should the source fail, the attempt's number makes
// each try a new name, so the search still ends.
std::string RandomDigits(int attempt) {
  static const char kDigits[] = "0123456789abcdef";
  std::uint8_t bytes[4] = {};
  if (!RandomBytes(bytes, sizeof bytes)) {
    for (std::uint8_t& byte : bytes) {
      byte = static_cast<std::uint8_t>(attempt);
      attempt >>= 8;
    }
  }
  std::string digits;
  for (std::uint8_t byte : bytes) {
    digits += kDigits[byte >> 4];
    digits += kDigits[byte & 15];
  }
  return digits;
}

}  // namespace

int CreateTemporaryFileIn(int folderFd, std::string_view prefix, std::string_view suffix, mode_t mode,
                          std::string& name) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string candidate = std::string(prefix) + RandomDigits(attempt) + std::string(suffix);
    int fd = openat(folderFd, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      name = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

int CreateTemporaryFileBeside(const std::string& targetPath, std::string_view prefix, std::string_view suffix,
                              mode_t mode, std::string& path) {
  std::size_t slash = targetPath.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : targetPath.substr(0, slash + 1);
  std::string name;
  int fd = CreateTemporaryFileIn(AT_FDCWD, folder + std::string(prefix), suffix, mode, name);
  if (fd >= 0) path = std::move(name);
  return fd;
}

}  // namespace platform

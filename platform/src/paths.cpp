/*
 * Finds where the running program lives and answers questions about files by path. The
 * executable's path is read once from /proc/self/exe, ProgramFolder cuts it at the last "/", and
 * ProgramFile appends the given text, which therefore starts with "/". The remaining helpers wrap
 * stat, streams and write, and report failure as false or -1 rather than by throwing.
 */
#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {

std::string ProgramFilePath() {
  // The link is read once: the running executable cannot move under us in a way the programs care about.
  static const std::string path = [] {
    std::string buffer(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return std::string();
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
  }();
  return path;
}

std::string ProgramFolder() {
  std::string path = ProgramFilePath();
  std::size_t slash = path.find_last_of('/');
  // An empty path from a failed read has no slash and gives "."; a program at the root, such as
  // "/tool", gives "" so that ProgramFile("/x") yields "/x".
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "";
  return path.substr(0, slash);
}

std::string ProgramFile(std::string_view relative) {
  return ProgramFolder() + std::string(relative);
}

std::string TempFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string folder = (tmpdir != nullptr && *tmpdir != '\0') ? tmpdir : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

bool PathExists(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::int64_t FileSize(const std::string& path) {
  struct stat info{};
  if (stat(path.c_str(), &info) != 0) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  out = std::move(buffer).str();
  return true;
}

bool WriteAll(int fd, const char* data, std::size_t size, std::string* reason) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    // A write interrupted by a signal is retried, and a partial write moves the pointer on and
    // loops; a write of zero bytes counts as a failure, so the loop cannot spin.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (reason) *reason = written < 0 ? std::strerror(errno) : "nothing was written";
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the stream, so a write error that shows only on the flush still sets fail().
  out.close();
  return !out.fail();
}

}  // namespace platform

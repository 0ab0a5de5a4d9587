#include "platform/temporary_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/shell.h"

namespace platform {
namespace {

constexpr int kAttempts = 100;

// The folder part of targetPath with its trailing "/", or "" for a name without a folder.
std::string FolderOf(const std::string& targetPath) {
  std::size_t slash = targetPath.rfind('/');
  return slash == std::string::npos ? std::string() : targetPath.substr(0, slash + 1);
}

// True when the file open as fd still has the name name in the folder open as folderFd: a removed file has no link
// left, and a name that was removed and made again names another file.
bool StillNamed(int fd, int folderFd, const std::string& name) {
  struct stat opened {}, named {};
  return fstat(fd, &opened) == 0 && opened.st_nlink > 0 &&
         fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

// Takes the exclusive lock of fd, waiting for it (a sweep may hold it for a moment) and going on after a signal.
bool TakeLock(int fd) {
  int result;
  do {
    result = flock(fd, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// Opens the folder part of a path ("" for the current folder) as a handle for *at calls alone: that needs no right
// to read the folder, just as making a file in it by its path does not.
int OpenFolderPath(const std::string& folder) {
  return open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

void CloseKeepingErrno(int fd) {
  int error = errno;
  close(fd);
  errno = error;
}

}  // namespace

std::string RandomNameDigits(int attempt) {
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

namespace {

// Calls make with names prefix + 8 random hexadecimal digits + suffix until it succeeds (a result of 0 or more) or
// fails for another reason than a taken name, and sets name to the name it succeeded with. The result of make, or -1
// with errno set (EEXIST when every name tried was taken).
template <typename Make>
int WithFreeName(std::string_view prefix, std::string_view suffix, std::string& name, Make make) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string candidate = std::string(prefix) + RandomNameDigits(attempt) + std::string(suffix);
    int result = make(candidate);
    if (result >= 0) {
      name = std::move(candidate);
      return result;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

int CreateTemporaryFileIn(int folderFd, std::string_view prefix, std::string_view suffix, mode_t mode,
                          std::string& name) {
  return WithFreeName(prefix, suffix, name, [&](const std::string& candidate) {
    return openat(folderFd, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  });
}

int CreateTemporaryFileBeside(const std::string& targetPath, std::string_view prefix, std::string_view suffix,
                              mode_t mode, std::string& path) {
  std::string name;
  int fd = CreateTemporaryFileIn(AT_FDCWD, FolderOf(targetPath) + std::string(prefix), suffix, mode, name);
  if (fd >= 0) path = std::move(name);
  return fd;
}

int RenameWithoutReplacing(int fromFolderFd, const std::string& from, int toFolderFd, const std::string& to) {
  if (renameat2(fromFolderFd, from.c_str(), toFolderFd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
  // The file system has no no-replace rename: a hard link fails on a taken name just the same.
  if (linkat(fromFolderFd, from.c_str(), toFolderFd, to.c_str(), 0) == 0) {
    unlinkat(fromFolderFd, from.c_str(), 0);
    return 0;
  }
  if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS) return -1;
  // Nor hard links: the name is asked for once, and the rename follows.
  struct stat info {};
  if (fstatat(toFolderFd, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return renameat(fromFolderFd, from.c_str(), toFolderFd, to.c_str());
}

int OpenLockedTemporaryFileIn(int folderFd, std::string_view prefix, std::string_view suffix, mode_t mode,
                              std::string& name, bool& named) {
  named = false;
  int fd = openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd >= 0) {
    // Nobody else can reach a file without a name, so it is locked before anyone could look at it. A file that
    // cannot be locked is given up: once named, any sweep could take it from its writer.
    if (!TakeLock(fd)) {
      CloseKeepingErrno(fd);
      return -1;
    }
    return fd;
  }
  // These say that the file system cannot make a file without a name; any other error holds for named files too.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    fd = CreateTemporaryFileIn(folderFd, prefix, suffix, mode, name);
    if (fd < 0) return -1;
    // Some of these file systems (a network share without its lock service) have no locks at all: a sweep cannot
    // take one there either and leaves the file alone, so the file is kept whether or not the lock was had.
    TakeLock(fd);
    if (StillNamed(fd, folderFd, name)) {
      named = true;
      return fd;
    }
    close(fd);
  }
  errno = EEXIST;
  return -1;
}

int NameLockedTemporaryFileIn(int fd, int folderFd, std::string_view prefix, std::string_view suffix,
                              std::string& name) {
  // A file without a name is linked through its entry in /proc, which needs no privilege (unlike AT_EMPTY_PATH).
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  return WithFreeName(prefix, suffix, name, [&](const std::string& candidate) {
    return linkat(AT_FDCWD, self.c_str(), folderFd, candidate.c_str(), AT_SYMLINK_FOLLOW);
  });
}

int OpenLockedTemporaryFile(const std::string& targetPath, std::string_view prefix, std::string_view suffix,
                            mode_t mode, std::string& path, bool& named) {
  named = false;
  std::string folder = FolderOf(targetPath);
  int folderFd = OpenFolderPath(folder);
  if (folderFd < 0) return -1;
  std::string name;
  int fd = OpenLockedTemporaryFileIn(folderFd, prefix, suffix, mode, name, named);
  CloseKeepingErrno(folderFd);
  if (fd >= 0 && named) path = folder + name;
  return fd;
}

int NameLockedTemporaryFile(int fd, const std::string& targetPath, std::string_view prefix, std::string_view suffix,
                            std::string& path) {
  std::string folder = FolderOf(targetPath);
  int folderFd = OpenFolderPath(folder);
  if (folderFd < 0) return -1;
  std::string name;
  int result = NameLockedTemporaryFileIn(fd, folderFd, prefix, suffix, name);
  CloseKeepingErrno(folderFd);
  if (result == 0) path = folder + name;
  return result;
}

bool RemoveIfUnlocked(int folderFd, const std::string& name) {
  struct stat info {};
  if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
      info.st_uid != geteuid()) {
    return false;
  }
  int fd = openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool removed = false;
  struct stat opened {}, now {};
  if (fstat(fd, &opened) == 0 && opened.st_dev == info.st_dev && opened.st_ino == info.st_ino &&
      flock(fd, LOCK_EX | LOCK_NB) == 0 && fstatat(folderFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      now.st_dev == opened.st_dev && now.st_ino == opened.st_ino) {
    removed = unlinkat(folderFd, name.c_str(), 0) == 0;
  }
  close(fd);
  return removed;
}

}  // namespace platform

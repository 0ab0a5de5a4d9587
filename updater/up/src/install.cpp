// Installing a downloaded file into the program folder without ever writing outside it or leaving a half-written
// program file in place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "common/text_helpers.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "up/downloads.h"

namespace zuvola {

namespace {

// An open folder, closed when the handle goes.
class FolderHandle {
 public:
  explicit FolderHandle(int fd = -1) : fd_(fd) {}
  FolderHandle(FolderHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FolderHandle& operator=(FolderHandle&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~FolderHandle() {
    if (fd_ >= 0) close(fd_);
  }
  bool IsOpen() const { return fd_ >= 0; }
  int Get() const { return fd_; }

 private:
  int fd_;
};

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Opens the folder name inside parent, creating it when it is missing. A link in its place is never followed, so
// the folder reached is the one that lies there, whatever another process swaps in by that name meanwhile.
FolderHandle OpenSubfolder(const FolderHandle& parent, const std::string& name) {
  int fd = openat(parent.Get(), name.c_str(), kFolderFlags);
  if (fd < 0 && errno == ENOENT && (mkdirat(parent.Get(), name.c_str(), 0777) == 0 || errno == EEXIST)) {
    fd = openat(parent.Get(), name.c_str(), kFolderFlags);
  }
  return FolderHandle(fd);
}

// The folder of the resolved path below the program folder, reached one folder at a time from a handle of the
// program folder; not open when a step is not a folder of its own (a link, a file) or cannot be made.
FolderHandle OpenTargetFolder(const std::string& programFolder, const std::string& resolved) {
  FolderHandle folder(open(programFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::size_t from = 1;
  for (std::size_t slash; folder.IsOpen() && (slash = resolved.find('/', from)) != std::string::npos;
       from = slash + 1) {
    folder = OpenSubfolder(folder, resolved.substr(from, slash - from));
  }
  return folder;
}

// True for bytes that the system runs as a program: a compiled one (ELF) or a script naming its interpreter.
bool IsProgramContent(const std::string& bytes) {
  return bytes.starts_with("\x7f" "ELF") || bytes.starts_with("#!");
}

// Creates a new file of a name of its own in folder, opened for writing with the given permission bits (less the
// umask); -1 when none can be made.
int CreateTemporaryFile(const FolderHandle& folder, mode_t mode, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint8_t random[6];
    if (!platform::RandomBytes(random, sizeof random)) return -1;
    name = ".up-install-";
    for (std::uint8_t byte : random) name += "0123456789abcdef"[byte % 16];
    int fd = openat(folder.Get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Copies the bytes over the file name in folder: into a new temporary file beside it, then renamed over it, both
// through the folder's handle. A file that replaces another takes its permission bits; a new one is executable when
// its content is a program, else 0644 (each less the umask).
bool CopyFileOver(const std::string& bytes, const FolderHandle& folder, const std::string& name) {
  mode_t mode = IsProgramContent(bytes) ? 0755 : 0644;
  struct stat targetInfo{};
  bool replaces = fstatat(folder.Get(), name.c_str(), &targetInfo, 0) == 0;
  if (replaces && S_ISDIR(targetInfo.st_mode)) return false;
  std::string temporary;
  int fd = CreateTemporaryFile(folder, mode, temporary);
  if (fd < 0) return false;
  bool written = platform::WriteAll(fd, bytes.data(), bytes.size()) &&
                 (!replaces || fchmod(fd, targetInfo.st_mode & 07777) == 0) && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (!written || renameat(folder.Get(), temporary.c_str(), folder.Get(), name.c_str()) != 0) {
    unlinkat(folder.Get(), temporary.c_str(), 0);
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> ResolveInstallPath(const std::string& pathName) {
  if (pathName.empty() || pathName.front() != '/') return std::nullopt;
  std::vector<std::string> parts;
  std::size_t from = 1;
  while (from <= pathName.size()) {
    std::size_t end = pathName.find('/', from);
    if (end == std::string::npos) end = pathName.size();
    std::string part = pathName.substr(from, end - from);
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    from = end + 1;
  }
  // The last part must be the file's name, not a folder step.
  std::string last = pathName.substr(pathName.rfind('/') + 1);
  if (parts.empty() || last.empty() || last == "." || last == "..") return std::nullopt;
  std::string resolved;
  for (const std::string& part : parts) resolved += "/" + part;
  return resolved;
}

std::string PlainPathName(const std::string& pathName) { return ResolveInstallPath(pathName).value_or(pathName); }

bool InstallFileInto(const std::string& source, const std::string& programFolder, const std::string& pathName) {
  std::optional<std::string> resolved = ResolveInstallPath(pathName);
  if (!resolved) return false;
  std::string bytes;
  if (!platform::ReadWholeFile(source, bytes)) return false;
  // No name below the program folder is looked up twice: the folders are walked from its handle and the file is
  // written and renamed through the last folder's handle, so a folder swapped for a link on the way is refused,
  // never followed out of the program folder.
  FolderHandle folder = OpenTargetFolder(programFolder, *resolved);
  return folder.IsOpen() && CopyFileOver(bytes, folder, FileNameFromPath(*resolved, true));
}

}  // namespace zuvola

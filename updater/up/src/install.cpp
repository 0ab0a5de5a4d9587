// Installing a downloaded file into the program folder without ever writing outside it or leaving a half-written
// program file in place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text_helpers.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "platform/temporary_files.h"
#include "up/downloads.h"

namespace zuvola {

namespace {

// An open file or folder, closed when the object goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  bool IsOpen() const { return fd_ >= 0; }
  int Get() const { return fd_; }

 private:
  int fd_;
};

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The beginning of the installer's temporary file names: hidden, and its own, so that what an interrupted install
// left behind can be told from every other file.
constexpr const char* kTemporaryPrefix = ".up-install-";

// The block in which a download is copied into the program folder.
constexpr std::size_t kCopyBlockBytes = 1024 * 1024;

// Opens the folder name inside parent, creating it when it is missing. A link in its place is never followed, so
// the folder reached is the one that lies there, whatever another process swaps in by that name meanwhile.
Descriptor OpenSubfolder(const Descriptor& parent, const std::string& name) {
  int fd = openat(parent.Get(), name.c_str(), kFolderFlags);
  if (fd < 0 && errno == ENOENT && (mkdirat(parent.Get(), name.c_str(), 0777) == 0 || errno == EEXIST)) {
    fd = openat(parent.Get(), name.c_str(), kFolderFlags);
  }
  return Descriptor(fd);
}

// The folder of the resolved path below the program folder, reached one folder at a time from a handle of the
// program folder; not open when a step is not a folder of its own (a link, a file) or cannot be made.
Descriptor OpenTargetFolder(const std::string& programFolder, const std::string& resolved) {
  Descriptor folder(open(programFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::size_t from = 1;
  for (std::size_t slash; folder.IsOpen() && (slash = resolved.find('/', from)) != std::string::npos;
       from = slash + 1) {
    folder = OpenSubfolder(folder, resolved.substr(from, slash - from));
  }
  return folder;
}

// True for bytes that the system runs as a program: a compiled one (ELF) or a script naming its interpreter.
bool IsProgramContent(std::string_view bytes) {
  return bytes.starts_with("\x7f" "ELF") || bytes.starts_with("#!");
}

// Reads up to the block's size from fd, going on after short and interrupted reads; the count read, or -1 when a
// read failed.
ssize_t ReadBlock(int fd, std::vector<char>& block) {
  std::size_t filled = 0;
  while (filled < block.size()) {
    ssize_t got = read(fd, block.data() + filled, block.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(filled);
}

// Removes what an install cut short left in the folder: entries whose names begin with the installer's own prefix
// and that are regular files of this user's whose lock can be had. An installer holds a lock on its temporary file
// from the moment it makes it until it renames it, so such a file is one whose install was cut short (the process
// killed between making and renaming it); another user's file is never this user's updater's to judge, and a link of
// that name is never followed (platform::RemoveIfUnlocked). Each folder is looked through once per run of the
// program.
void RemoveStaleTemporaryFiles(const Descriptor& folder, const std::string& folderKey) {
  static std::mutex mutex;
  static std::set<std::string> cleaned;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!cleaned.insert(folderKey).second) return;
  }
  for (const std::string& name : platform::NamesInFolder(folder.Get())) {
    if (name.starts_with(kTemporaryPrefix)) platform::RemoveIfUnlocked(folder.Get(), name);
  }
}

// Makes the installer's temporary file in folder, locked before anyone can see it (platform::
// OpenLockedTemporaryFileIn), and gives it a name of the installer's pattern. A sweep that finds the name therefore
// always finds the lock held, however slowly this thread runs. Returns the open descriptor and sets name, or -1.
int CreateLockedTemporaryFile(const Descriptor& folder, mode_t mode, std::string& name) {
  bool named = false;
  int fd = platform::OpenLockedTemporaryFileIn(folder.Get(), kTemporaryPrefix, "", mode, name, named);
  if (fd >= 0 && !named && platform::NameLockedTemporaryFileIn(fd, folder.Get(), kTemporaryPrefix, "", name) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Copies the source's bytes over the file name in folder, a block at a time: into a new temporary file beside it,
// then renamed over it, both through the folder's handle. The first block is already read. A file that replaces a
// regular file takes its permission bits; one that is new, or that replaces a link or anything else, is executable
// when its content is a program, else 0644 (less the umask). No installed file is ever set-user-id, set-group-id or
// sticky, whatever stood there before.
bool CopyFileOver(int source, std::vector<char>& block, std::size_t firstBlock, const Descriptor& folder,
                  const std::string& name) {
  struct stat targetInfo{};
  bool exists = fstatat(folder.Get(), name.c_str(), &targetInfo, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && S_ISDIR(targetInfo.st_mode)) return false;
  bool replacesFile = exists && S_ISREG(targetInfo.st_mode);
  mode_t mode = IsProgramContent(std::string_view(block.data(), firstBlock)) ? 0755 : 0644;
  std::string temporary;
  int fd = CreateLockedTemporaryFile(folder, mode, temporary);
  if (fd < 0) return false;
  bool written = platform::WriteAll(fd, block.data(), firstBlock);
  for (ssize_t got = static_cast<ssize_t>(firstBlock); written && got == static_cast<ssize_t>(block.size());) {
    got = ReadBlock(source, block);
    written = got >= 0 && platform::WriteAll(fd, block.data(), static_cast<std::size_t>(got));
  }
  written = written && (!replacesFile || fchmod(fd, targetInfo.st_mode & 0777) == 0) && fsync(fd) == 0;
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
  // Most paths are plain already (no empty, "." or ".." part): they are their own resolved form, found without
  // taking them apart, as a long list from the server has many of them.
  bool plain = true;
  for (std::size_t from = 1; plain && from <= pathName.size();) {
    std::size_t end = std::min(pathName.find('/', from), pathName.size());
    std::string_view part(pathName.data() + from, end - from);
    plain = !part.empty() && part != "." && part != "..";
    from = end + 1;
  }
  if (plain) return pathName;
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
  if (!ResolveInstallPath(pathName)) return false;
  Descriptor download(open(source.c_str(), O_RDONLY | O_CLOEXEC));
  return download.IsOpen() && InstallOpenFileInto(download.Get(), programFolder, pathName);
}

bool InstallDescriptorInto(int source, const std::string& programFolder, const std::string& pathName) {
  // The file is read from its first byte, wherever its writer left the read position.
  return lseek(source, 0, SEEK_SET) == 0 && InstallOpenFileInto(source, programFolder, pathName);
}

bool InstallOpenFileInto(int source, const std::string& programFolder, const std::string& pathName) {
  std::optional<std::string> resolved = ResolveInstallPath(pathName);
  if (!resolved) return false;
  // The download passes through a block of fixed size, so a file of any size is installed in little memory. Its
  // first block is read before the folders are walked.
  std::vector<char> block(kCopyBlockBytes);
  ssize_t firstBlock = ReadBlock(source, block);
  if (firstBlock < 0) return false;
  // No name below the program folder is looked up twice: the folders are walked from its handle and the file is
  // written and renamed through the last folder's handle, so a folder swapped for a link on the way is refused,
  // never followed out of the program folder.
  Descriptor folder = OpenTargetFolder(programFolder, *resolved);
  if (!folder.IsOpen()) return false;
  std::string name = FileNameFromPath(*resolved, true);
  RemoveStaleTemporaryFiles(folder, programFolder + resolved->substr(0, resolved->size() - name.size()));
  return CopyFileOver(source, block, static_cast<std::size_t>(firstBlock), folder, name);
}

}  // namespace zuvola

// Installing a downloaded file into the program folder without ever writing outside it or leaving a half-written
// program file in place.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/text_helpers.h"
#include "platform/paths.h"
#include "up/downloads.h"
#include "up/update_window.h"

namespace zuvola {

namespace fs = std::filesystem;

namespace {

// True when path is root or lies below it; both are canonical.
bool LiesWithin(const fs::path& path, const fs::path& root) {
  auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return rootEnd == root.end();
}

// The canonical form of the deepest part of folder that exists: a link anywhere on the way is followed, so the
// result is where a file written under folder would really land.
std::optional<fs::path> ExistingPartOf(fs::path folder) {
  std::error_code error;
  while (!folder.empty() && !fs::exists(fs::symlink_status(folder, error))) {
    if (folder == folder.parent_path()) return std::nullopt;
    folder = folder.parent_path();
  }
  fs::path canonical = fs::canonical(folder, error);
  if (error) return std::nullopt;
  return canonical;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Copies source over target: into a new temporary file beside the target, then renamed over it. The new file takes
// the target's permission bits when it replaces one, else those the download was given.
bool CopyFileOver(const std::string& source, const std::string& target) {
  std::string bytes;
  struct stat sourceInfo{};
  if (stat(source.c_str(), &sourceInfo) != 0 || !platform::ReadWholeFile(source, bytes)) return false;
  mode_t mode = sourceInfo.st_mode & 07777;
  struct stat targetInfo{};
  if (stat(target.c_str(), &targetInfo) == 0) {
    if (S_ISDIR(targetInfo.st_mode)) return false;
    mode = targetInfo.st_mode & 07777;
  }
  std::string temporary = fs::path(target).parent_path().string() + "/.up-install-XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  bool written = WriteAll(fd, bytes.data(), bytes.size()) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (!written || std::rename(temporary.c_str(), target.c_str()) != 0) {
    unlink(temporary.c_str());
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

bool InstallFileInto(const std::string& source, const std::string& programFolder, const std::string& pathName) {
  std::optional<std::string> resolved = ResolveInstallPath(pathName);
  if (!resolved) return false;
  std::error_code error;
  fs::path root = fs::canonical(programFolder, error);
  if (error) return false;
  std::string folderPart = FolderOfPath(*resolved);
  std::string targetFolder = programFolder + folderPart.substr(0, folderPart.size() - 1);
  // The folders that exist already decide where the file lands: one that is a link leading out of the program
  // folder must not carry the file there.
  std::optional<fs::path> existing = ExistingPartOf(targetFolder);
  if (!existing || !LiesWithin(*existing, root)) return false;
  if (!platform::IsDirectory(targetFolder) && !EnsureDirectory(targetFolder)) return false;
  fs::path landed = fs::canonical(targetFolder, error);
  if (error || !LiesWithin(landed, root)) return false;
  return CopyFileOver(source, landed.string() + "/" + FileNameFromPath(*resolved, true));
}

}  // namespace zuvola

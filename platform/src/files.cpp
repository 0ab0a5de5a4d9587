/*
 * Lists and walks folders through the POSIX directory calls, turning each entry's stat data into
 * the Windows-style attribute bits and filtering names with a wildcard matcher that ignores ASCII
 * case. ReadFolder is the shared reader. ListFolder has it follow links with stat, while
 * WalkFolder has it use lstat, so a link to a folder is never a directory there and is never
 * entered. NamesInFolder lists through a descriptor instead of a path. CreateFolders makes each
 * prefix of a path in turn.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/ascii.h"

namespace platform {
namespace {

std::uint32_t AttributesFromStat(const std::string& path, std::string_view name, const struct stat& info) {
  std::uint32_t attributes = 0;
  // access checks the calling user's write permission on the path itself, so a folder the user
  // cannot write into is marked read-only too.
  if (access(path.c_str(), W_OK) != 0) attributes |= kAttributeReadOnly;
  if (!name.empty() && name.front() == '.') attributes |= kAttributeHidden;
  if (S_ISDIR(info.st_mode)) {
    attributes |= kAttributeDirectory;
  } else if (S_ISREG(info.st_mode)) {
    attributes |= kAttributeArchive;
  }
  return attributes;
}

std::string JoinPath(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// The entries of one folder with their stat data, sorted by name; lstat so that links are seen as links.
std::vector<FileEntry> ReadFolder(const std::string& folder, std::string_view pattern, bool followLinks) {
  std::vector<FileEntry> entries;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return entries;
  while (dirent* item = readdir(dir)) {
    std::string_view name = item->d_name;
    if (name == "." || name == "..") continue;
    if (!MatchesPattern(name, pattern)) continue;
    FileEntry entry;
    entry.name = std::string(name);
    entry.path = JoinPath(folder, name);
    struct stat info{};
    int status = followLinks ? stat(entry.path.c_str(), &info) : lstat(entry.path.c_str(), &info);
    // An entry removed or unreadable between readdir and stat is left out rather than listed with
    // empty data.
    if (status != 0) continue;
    entry.attributes = AttributesFromStat(entry.path, entry.name, info);
    // Folders, links seen through lstat and other special files all get size 0.
    entry.size = S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : 0;
    entries.push_back(std::move(entry));
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; });
  return entries;
}

}  // namespace

std::uint32_t FileAttributesOf(const std::string& path) {
  struct stat info{};
  if (stat(path.c_str(), &info) != 0) return 0;
  std::string_view name = path;
  std::size_t slash = name.find_last_of('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  return AttributesFromStat(path, name, info);
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // This shortcut lets a name without a dot match, which the general loop below would reject.
  if (pattern == "*.*") return true;
  // Iterative wildcard match with one backtrack point for the last "*".
  std::size_t n = 0, p = 0;
  std::size_t starPattern = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starPattern = p++;
      starName = n;
    } else if (starPattern != std::string_view::npos) {
      // Backtracking lets the last "*" take one more name byte. For name "ab.txt" and pattern
      // "*.txt", "." fails against "a" and then "b", the star grows to cover "ab", and the rest
      // matches.
      p = starPattern + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<FileEntry> ListFolder(const std::string& folder, std::string_view pattern) {
  return ReadFolder(folder, pattern, true);
}

std::vector<std::string> NamesInFolder(int folderFd) {
  std::vector<std::string> names;
  // The listing has a descriptor of its own, opened anew rather than duplicated, so that a folder held for its path
  // alone (O_PATH) can be listed too and folderFd keeps its own position.
  int listing = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* entries = listing >= 0 ? fdopendir(listing) : nullptr;
  if (entries == nullptr) {
    // fdopendir failed, so the descriptor is not yet owned by a DIR. On success closedir closes
    // it.
    if (listing >= 0) close(listing);
    return names;
  }
  while (const dirent* entry = readdir(entries)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(entries);
  return names;
}

void WalkFolder(const std::string& folder, std::string_view pattern,
                const std::function<bool(const FileEntry&)>& visitor) {
  // Walk with an explicit stack so that deep trees cannot exhaust the thread's stack.
  std::vector<std::vector<FileEntry>> levels;
  // Each level is read with "*" so that subfolders whose names fail the pattern are still entered;
  // the pattern only decides which entries are visited.
  levels.push_back(ReadFolder(folder, "*", false));
  std::vector<std::size_t> positions{0};
  while (!levels.empty()) {
    if (positions.back() >= levels.back().size()) {
      levels.pop_back();
      positions.pop_back();
      continue;
    }
    // A copy is taken because pushing a new level may reallocate levels and invalidate a reference
    // into it.
    FileEntry entry = levels.back()[positions.back()++];
    if (MatchesPattern(entry.name, pattern) && !visitor(entry)) return;
    if (entry.IsDirectory()) {
      levels.push_back(ReadFolder(entry.path, "*", false));
      positions.push_back(0);
    }
  }
}

bool CreateFolders(const std::string& folder, unsigned mode) {
  if (folder.empty()) return false;
  std::string partial;
  std::size_t start = 0;
  while (start <= folder.size()) {
    std::size_t slash = folder.find('/', start);
    std::size_t end = slash == std::string::npos ? folder.size() : slash;
    partial = folder.substr(0, end);
    // EEXIST is accepted for every prefix, even one that is a file; the final stat catches that.
    // For an absolute path the empty first prefix is skipped.
    if (!partial.empty() && mkdir(partial.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  struct stat info{};
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace platform

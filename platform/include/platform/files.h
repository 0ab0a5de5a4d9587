// Listing folders with Windows-style name patterns.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The attribute bits the programs know from their original platform, mapped onto this file system.
enum FileAttribute : std::uint32_t {
  kAttributeReadOnly = 1,    // the user may not write it
  kAttributeHidden = 2,      // the name starts with "."
  kAttributeSystem = 4,      // never set here
  kAttributeDirectory = 16,  // a folder
  kAttributeArchive = 32,    // every regular file
};

struct FileEntry {
  std::string name;        // the entry's file name
  std::string path;        // folder + "/" + name
  std::int64_t size = 0;   // bytes; 0 for folders
  std::uint32_t attributes = 0;

  bool IsDirectory() const { return (attributes & kAttributeDirectory) != 0; }
};

// The attribute bits of one path, or 0 when it does not exist.
std::uint32_t FileAttributesOf(const std::string& path);

// True when name matches pattern: "*" any run of bytes, "?" one byte, other bytes compared without regard to ASCII
// case. As on the original platform, "*.*" matches every name, also one without a dot.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The entries of one folder (not of its subfolders) whose names match pattern, "." and ".." left out, sorted by
// name. An unreadable or missing folder gives an empty list.
std::vector<FileEntry> ListFolder(const std::string& folder, std::string_view pattern = "*");

// The names of the entries of the folder open as folderFd, "." and ".." left out, in the order the folder gives them.
// The whole list is read before it is returned, so the caller may remove entries as it goes through it. An unreadable
// folder gives an empty list.
std::vector<std::string> NamesInFolder(int folderFd);

// Visits every entry below folder whose name matches pattern, folders before their contents, in name order.
// Symbolic links to folders are not followed. The visitor returns false to stop the walk.
void WalkFolder(const std::string& folder, std::string_view pattern,
                const std::function<bool(const FileEntry&)>& visitor);

// Creates a folder and every missing parent, each made with the permission bits mode (less the umask); true when it
// exists afterwards.
bool CreateFolders(const std::string& folder, unsigned mode = 0777);

}  // namespace platform

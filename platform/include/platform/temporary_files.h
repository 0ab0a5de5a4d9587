// The temporary file that stands in for a file being written for the user (a converter's output, an installed
// program file, PdfTool's result) until it is sound and renamed over its target.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

// Makes a new empty file in the folder open as folderFd (a descriptor of a folder, or AT_FDCWD), named
// prefix + 8 random hexadecimal digits + suffix, and opens it for writing. It is made with O_EXCL and O_NOFOLLOW,
// so it is never a file or a link that someone else put there; its permission bits are mode less the umask. The
// name stays short whatever the target's name is, so a target whose name the file system takes can always have
// one beside it. Returns the open descriptor and sets name, or -1 with errno set when no file could be made.
int CreateTemporaryFileIn(int folderFd, std::string_view prefix, std::string_view suffix, mode_t mode,
                          std::string& name);

// The same in the folder of targetPath ("" and names without a folder mean the current folder); path is the new
// file's full path.
int CreateTemporaryFileBeside(const std::string& targetPath, std::string_view prefix, std::string_view suffix,
                              mode_t mode, std::string& path);

}  // namespace platform

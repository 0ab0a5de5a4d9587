// The temporary file that stands in for a file being written for the user (a converter's output, an installed
// program file, PdfTool's result) until it is sound and renamed over its target.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

// Eight hexadecimal digits from the system's random source, the random part of a temporary file's name; should the
// source fail, the attempt's number makes each try a new name, so a search for a free name still ends.
std::string RandomNameDigits(int attempt);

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

// Renames from onto to, both names relative to their folder descriptors (or AT_FDCWD), only when nothing has the
// name to: a file that is there, or that appears there meanwhile, is never replaced. The kernel's no-replace rename
// is used, and where the file system lacks it a hard link under the new name followed by the removal of the old one,
// which also fails when the name is taken. Where the file system has neither (no hard links), the rename is made
// only when nothing has the name at the moment of asking, the closest that such a file system allows. Returns 0, or
// -1 with errno set (EEXIST when the name is taken).
int RenameWithoutReplacing(int fromFolderFd, const std::string& from, int toFolderFd, const std::string& to);

// A new file for writing in the folder open as folderFd (a descriptor of a folder, O_PATH will do, or AT_FDCWD) that
// holds an exclusive lock (flock) from before any other process can see it, so that a sweep of stale temporary files
// (RemoveIfUnlocked) never takes it for one. It is made in two steps, so that a caller can tell the moment it
// becomes visible: OpenLockedTemporaryFileIn makes it without a name where the file system allows (O_TMPFILE), locked
// at once, and NameLockedTemporaryFileIn then links it under prefix + 8 random hexadecimal digits + suffix, never
// over a name that is taken. Where the file system cannot make a file without a name, the file is made under its
// name at once (named is then set) and locked straight after; the lock is then checked to hold the file that still
// has that name, and a file removed in the moment between (by a sweep that saw it unlocked) is given up for a new
// one, so that what keeps the name is always locked. The permission bits are mode less the umask. Both go through
// the folder's handle alone, so the file lands in the folder that was opened whatever its path names meanwhile.
// Returns the open descriptor, or -1 with errno set; name is set once the file has its name.
int OpenLockedTemporaryFileIn(int folderFd, std::string_view prefix, std::string_view suffix, mode_t mode,
                              std::string& name, bool& named);
// Gives a file from OpenLockedTemporaryFileIn that has no name yet its name in the folder open as folderFd; 0, or -1
// with errno set. The descriptor stays open either way.
int NameLockedTemporaryFileIn(int fd, int folderFd, std::string_view prefix, std::string_view suffix,
                              std::string& name);

// The same beside targetPath ("" and names without a folder mean the current folder); path is the file's full path.
// The folder is opened for each step, for the path only (O_PATH), so a folder that the user may write in but not list
// takes the file as well.
int OpenLockedTemporaryFile(const std::string& targetPath, std::string_view prefix, std::string_view suffix,
                            mode_t mode, std::string& path, bool& named);
int NameLockedTemporaryFile(int fd, const std::string& targetPath, std::string_view prefix, std::string_view suffix,
                            std::string& path);

// Removes the entry name of the folder open as folderFd when it is a regular file of this user's whose lock can be
// had at once: a temporary file that no running process holds any more. The file is opened without following a link,
// and the name is removed while the lock is held, only when it still names the file that was locked. True when it
// was removed.
bool RemoveIfUnlocked(int folderFd, const std::string& name);

}  // namespace platform

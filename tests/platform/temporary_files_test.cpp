/*
 * Checks the temporary-file helpers: new files with short random names made beside a target or
 * inside an open folder, a rename that refuses any taken name, and locked temporary files that
 * RemoveIfUnlocked deletes only once no descriptor holds the lock. Bytes and Write read and write
 * small files so the tests can confirm contents after each step.
 */
#include "platform/temporary_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "test_support.h"

namespace platform {
namespace {

using testing::ScratchFolder;

TEST(TemporaryFiles, MakesAShortNewFileBesideATargetWhoseNameIsAtTheLimit) {
  ScratchFolder scratch;
  // A target name of 250 bytes is legal; a temporary name that grew with it would not be.
  std::string target = scratch.path() + "/" + std::string(246, 'x') + ".mp4";
  std::set<std::string> paths;
  for (int i = 0; i < 20; ++i) {
    std::string path;
    int fd = CreateTemporaryFileBeside(target, ".zv-", ".mp4", 0644, path);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(write(fd, "ab", 2), 2);
    close(fd);
    EXPECT_EQ(path.rfind(scratch.path() + "/.zv-", 0), 0u) << path;
    // The name is always prefix plus 8 characters plus suffix, so ".zv-" (4) + 8 + ".mp4" (4) adds
    // 16 bytes after the folder and its slash.
    EXPECT_EQ(path.size(), scratch.path().size() + 1 + 4 + 8 + 4) << path;
    EXPECT_TRUE(path.ends_with(".mp4"));
    struct stat info {};
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_size, 2);
    // The requested mode 0644 must come out with no group or other write bits.
    EXPECT_EQ(info.st_mode & 0022, 0u);
    paths.insert(path);
  }
  // Twenty distinct paths show that each call took a fresh name.
  EXPECT_EQ(paths.size(), 20u);
}

TEST(TemporaryFiles, WorksThroughAFolderHandleAndReportsAFolderThatTakesNoFile) {
  ScratchFolder scratch;
  int folder = open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  std::string name;
  // Through a folder handle the result is a bare name relative to that folder, not a full path.
  int fd = CreateTemporaryFileIn(folder, ".up-install-", "", 0600, name);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(name.rfind(".up-install-", 0), 0u);
  // The 12-byte prefix ".up-install-" plus 8 random characters, with an empty suffix.
  EXPECT_EQ(name.size(), 12u + 8u);
  EXPECT_EQ(access((scratch.path() + "/" + name).c_str(), F_OK), 0);
  close(folder);

  std::string path = "unchanged";
  // When the target's folder is missing the call returns -1 with errno ENOENT and leaves the
  // output path untouched.
  EXPECT_EQ(CreateTemporaryFileBeside(scratch.path() + "/missing/out.pdf", ".p-", "", 0644, path), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(path, "unchanged");
}

// Reads the whole small file at path.
std::string Bytes(const std::string& path) {
  char buffer[64] = {};
  int fd = open(path.c_str(), O_RDONLY);
  // One read of up to 64 bytes; a missing or empty file gives an empty string.
  ssize_t got = fd >= 0 ? read(fd, buffer, sizeof buffer) : -1;
  if (fd >= 0) close(fd);
  return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

bool Write(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // A short write counts as failure.
  bool written = fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  if (fd >= 0) close(fd);
  return written;
}

TEST(TemporaryFiles, ARenameWithoutReplacingTakesOnlyAFreeName) {
  ScratchFolder scratch;
  const std::string from = scratch.path() + "/.t-1", to = scratch.path() + "/out.mp4";
  ASSERT_TRUE(Write(from, "result"));
  ASSERT_TRUE(Write(to, "the user's"));
  ASSERT_EQ(symlink("nowhere", (scratch.path() + "/dangling").c_str()), 0);
  for (const std::string& taken : {to, scratch.path() + "/dangling"}) {
    SCOPED_TRACE(taken);
    // An existing file and a dangling link both count as taken, and each attempt fails with
    // EEXIST.
    EXPECT_EQ(RenameWithoutReplacing(AT_FDCWD, from, AT_FDCWD, taken), -1);
    EXPECT_EQ(errno, EEXIST);
  }
  EXPECT_EQ(Bytes(to), "the user's");
  EXPECT_EQ(Bytes(from), "result");
  // A free name succeeds, and the source name is then gone.
  EXPECT_EQ(RenameWithoutReplacing(AT_FDCWD, from, AT_FDCWD, scratch.path() + "/out (2).mp4"), 0);
  EXPECT_EQ(Bytes(scratch.path() + "/out (2).mp4"), "result");
  EXPECT_NE(access(from.c_str(), F_OK), 0);
}

// A locked temporary file holds its lock from before it has a name; a sweep removes it only once nobody holds it,
// and never a link or a file of the pattern that is locked.
TEST(TemporaryFiles, ALockedTemporaryFileIsLeftByASweepUntilItsLockIsGone) {
  ScratchFolder scratch;
  std::string path;
  bool named = true;
  // When named comes back false the file exists only as a locked descriptor, and
  // NameLockedTemporaryFile then gives it its name while the lock is still held.
  int fd = OpenLockedTemporaryFile(scratch.path() + "/a_new.mp4", ".t-", ".mp4", 0644, path, named);
  ASSERT_GE(fd, 0);
  if (!named) {
    ASSERT_EQ(NameLockedTemporaryFile(fd, scratch.path() + "/a_new.mp4", ".t-", ".mp4", path), 0);
  }
  std::string name = path.substr(scratch.path().size() + 1);
  // The prefix ".t-" (3), 8 characters and ".mp4" (4) make 15 bytes.
  EXPECT_TRUE(name.starts_with(".t-") && name.ends_with(".mp4") && name.size() == 3 + 8 + 4) << name;
  int folder = open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(symlink(name.c_str(), (scratch.path() + "/.t-link").c_str()), 0);

  // The open descriptor still holds the lock, so the sweep leaves the file; a link is never
  // removed, locked or not.
  EXPECT_FALSE(RemoveIfUnlocked(folder, name));
  EXPECT_FALSE(RemoveIfUnlocked(folder, ".t-link"));
  EXPECT_EQ(access(path.c_str(), F_OK), 0);
  // Closing the descriptor releases the lock, so the next sweep removes the file.
  close(fd);
  EXPECT_TRUE(RemoveIfUnlocked(folder, name));
  EXPECT_NE(access(path.c_str(), F_OK), 0);
  EXPECT_FALSE(RemoveIfUnlocked(folder, ".t-link"));
  close(folder);
}

}  // namespace
}  // namespace platform

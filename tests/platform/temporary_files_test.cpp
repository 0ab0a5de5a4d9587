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
    EXPECT_EQ(path.size(), scratch.path().size() + 1 + 4 + 8 + 4) << path;
    EXPECT_TRUE(path.ends_with(".mp4"));
    struct stat info {};
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_size, 2);
    EXPECT_EQ(info.st_mode & 0022, 0u);
    paths.insert(path);
  }
  EXPECT_EQ(paths.size(), 20u);
}

TEST(TemporaryFiles, WorksThroughAFolderHandleAndReportsAFolderThatTakesNoFile) {
  ScratchFolder scratch;
  int folder = open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  std::string name;
  int fd = CreateTemporaryFileIn(folder, ".up-install-", "", 0600, name);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(name.rfind(".up-install-", 0), 0u);
  EXPECT_EQ(name.size(), 12u + 8u);
  EXPECT_EQ(access((scratch.path() + "/" + name).c_str(), F_OK), 0);
  close(folder);

  std::string path = "unchanged";
  EXPECT_EQ(CreateTemporaryFileBeside(scratch.path() + "/missing/out.pdf", ".p-", "", 0644, path), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(path, "unchanged");
}

}  // namespace
}  // namespace platform

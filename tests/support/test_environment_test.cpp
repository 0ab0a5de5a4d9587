// The environment a test program runs in: HOME and the XDG folders lie in a fresh folder of the program's own, away
// from the user's home, and an entry the test gives itself is kept.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

TEST(TestEnvironment, HomeAndXdgFoldersAreFreshFoldersOfTheProgramsOwnAndATestsOwnEntryIsKept) {
  const std::string home = Variable("HOME");
  ASSERT_FALSE(home.empty());
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  EXPECT_NE(fs::weakly_canonical(home), fs::weakly_canonical(user->pw_dir));
  EXPECT_TRUE(fs::is_directory(home));
  EXPECT_TRUE(fs::is_empty(home / fs::path(".config")));

  for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
    const std::string folder = Variable(name);
    EXPECT_TRUE(fs::is_directory(folder)) << name << "=" << folder;
    EXPECT_EQ(folder.rfind(home + "/", 0), 0u) << name << "=" << folder;
  }
  // Given by the test's own registration, so not replaced.
  EXPECT_EQ(Variable("XDG_DATA_HOME"), std::string(ZUVOLA_TEST_BIN_DIR) + "/own-data-folder");

  // The runtime folder is new, empty, the user's own and closed to everyone else.
  const std::string runtime = Variable("XDG_RUNTIME_DIR");
  struct stat status {};
  ASSERT_EQ(stat(runtime.c_str(), &status), 0) << runtime;
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  EXPECT_EQ(status.st_uid, geteuid());
  EXPECT_TRUE(fs::is_empty(runtime));
}

}  // namespace

// The instance lock, settings, paths and the random source.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/files.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/shell.h"
#include "test_support.h"

namespace platform {
namespace {

using testing::RunChild;
using testing::ScratchFolder;

// The tests' lock files are left in the temporary folder by the locks' holders; this clears them away.
void RemoveLockFiles(const std::string& name) {
  for (const FileEntry& entry : ListFolder(TempFolder(), "." + name + "*")) unlink(entry.path.c_str());
}

TEST(InstanceLock, IsHeldForTheLifeOfTheProcess) {
  std::string name = "zuvola-test-lock-" + std::to_string(OwnProcessId());
  std::string output;
  // A child takes the lock and ends, which frees it; another child can take it again.
  EXPECT_EQ(RunChild({"lock", name}, output), 0);
  EXPECT_EQ(RunChild({"lock", name}, output), 0);
  // Held by this process, it is refused to every other one.
  ASSERT_TRUE(AcquireInstanceLock(name));
  EXPECT_EQ(RunChild({"lock", name}, output), 3);
  RemoveLockFiles(name);
}

TEST(InstanceLock, IsEachUsersOwn) {
  struct stat temporary {};
  if (geteuid() != 0 || stat(TempFolder().c_str(), &temporary) != 0 || (temporary.st_mode & 01777) != 01777) {
    GTEST_SKIP() << "needs root and a shared temporary folder to act as a second user";
  }
  std::string name = "zuvola-test-user-lock-" + std::to_string(OwnProcessId());
  ASSERT_TRUE(AcquireInstanceLock(name));
  std::string output;
  // Another user takes a lock of the same name while this one holds it.
  EXPECT_EQ(RunChild({"lock-as", "65534", name}, output), 0) << output;
  RemoveLockFiles(name);
}

TEST(Settings, ReadsKeysAndValuesWithDefaults) {
  ScratchFolder scratch;
  std::string path = scratch.path() + "/settings.ini";
  ASSERT_TRUE(WriteWholeFile(path,
                             "# comment\n"
                             "update_server = https://example.invalid/api \r\n"
                             "; other comment\n"
                             "no equals sign\n"
                             "empty=\n"
                             "key=first\n"
                             "key=second=with equals\n"));
  Settings settings = Settings::FromFile(path);
  EXPECT_EQ(settings.Get("update_server"), "https://example.invalid/api");
  EXPECT_EQ(settings.Get("key"), "second=with equals");
  EXPECT_TRUE(settings.Has("empty"));
  EXPECT_EQ(settings.Get("empty", "fallback"), "");
  EXPECT_EQ(settings.Get("missing", "fallback"), "fallback");
  EXPECT_FALSE(Settings::FromFile(scratch.path() + "/none.ini").Has("key"));
}

TEST(Paths, KnowTheProgramAndTemporaryFolders) {
  EXPECT_EQ(ProgramFolder(), std::string(ZUVOLA_TEST_BIN_DIR));
  EXPECT_EQ(ProgramFile("/x"), std::string(ZUVOLA_TEST_BIN_DIR) + "/x");

  const char* saved = std::getenv("TMPDIR");
  std::string savedValue = saved ? saved : "";
  setenv("TMPDIR", "/var/tmp", 1);
  EXPECT_EQ(TempFolder(), "/var/tmp/");
  setenv("TMPDIR", "/var/tmp/", 1);
  EXPECT_EQ(TempFolder(), "/var/tmp/");
  unsetenv("TMPDIR");
  EXPECT_EQ(TempFolder(), "/tmp/");
  if (saved) setenv("TMPDIR", savedValue.c_str(), 1);
}

TEST(TestEnvironment, CarriesTheDefaultsAndTheTestsOwnEntries) {
  EXPECT_STREQ(std::getenv("ZUVOLA_DIST_DIR"), ZUVOLA_DIST_DIR);
  EXPECT_STREQ(std::getenv("ZUVOLA_TEST_MARK"), "一 two");
  EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "minimal");  // a test's own entry overrides a default
}

TEST(RandomBytes, FillsTheBuffer) {
  std::uint8_t a[16] = {}, b[16] = {};
  ASSERT_TRUE(RandomBytes(a, sizeof a));
  ASSERT_TRUE(RandomBytes(b, sizeof b));
  EXPECT_NE(std::string(reinterpret_cast<char*>(a), 16), std::string(reinterpret_cast<char*>(b), 16));
}

}  // namespace
}  // namespace platform

// The instance lock, settings, paths and the random source.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/shell.h"
#include "test_support.h"

namespace platform {
namespace {

using testing::RunChild;
using testing::ScratchFolder;

TEST(InstanceLock, IsHeldForTheLifeOfTheProcess) {
  ScratchFolder folder;
  std::string output, error;
  // A child takes the lock and ends, which frees it; another child can take it again.
  EXPECT_EQ(RunChild({"lock", folder.path(), "veza565"}, output), 0);
  EXPECT_EQ(RunChild({"lock", folder.path(), "veza565"}, output), 0);
  // Held by this process, it is refused to every other one.
  ASSERT_EQ(AcquireInstanceLock(folder.path(), "veza565", error), InstanceLockResult::kTaken);
  EXPECT_EQ(RunChild({"lock", folder.path(), "veza565"}, output), 3);
  // A lock of another name in the same folder is another lock.
  EXPECT_EQ(RunChild({"lock", folder.path(), "other"}, output), 0);
}

TEST(InstanceLock, AFileThatCannotBeOpenedIsAFailureNotAnotherHolder) {
  ScratchFolder folder;
  std::string output, error;
  // A link at the lock's name, one into nowhere and one to a real file alike, and a folder in its place.
  ASSERT_EQ(symlink("/nonexistent/zuvola-lock", (folder.path() + "/dangling.lock").c_str()), 0);
  ASSERT_TRUE(WriteWholeFile(folder.path() + "/target", ""));
  ASSERT_EQ(symlink((folder.path() + "/target").c_str(), (folder.path() + "/linked.lock").c_str()), 0);
  ASSERT_EQ(mkdir((folder.path() + "/folder.lock").c_str(), 0700), 0);
  for (const char* name : {"dangling", "linked", "folder"}) {
    EXPECT_EQ(AcquireInstanceLock(folder.path(), name, error), InstanceLockResult::kFailed) << name;
    EXPECT_NE(error.find(folder.path() + "/" + name + ".lock: "), std::string::npos) << error;
    EXPECT_EQ(RunChild({"lock", folder.path(), name}, output), 5) << name;
  }
  EXPECT_EQ(AcquireInstanceLock(folder.path() + "/missing", "veza565", error), InstanceLockResult::kFailed);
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

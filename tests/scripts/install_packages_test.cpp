// scripts/install-packages.sh run by a user who is not root and has no sudo: it names what is missing and says how
// to get it installed, instead of failing on a sudo that is not there.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/paths.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exitCode = -1;
  std::string output;
};

Outcome RunShell(const std::string& command) {
  Outcome outcome;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) outcome.output += buffer;
  int status = pclose(pipe);
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  return outcome;
}

TEST(InstallPackages, WithoutRootOrSudoNamesTheMissingPackagesAndEndsWithAnErrorBeforeInstallingAnything) {
  char pattern[] = "/tmp/zuvola-install-packages-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  fs::create_directories(root / "scripts");
  fs::create_directories(root / "bin");
  fs::copy_file(fs::path(ZUVOLA_SOURCE_DIR) / "scripts/install-packages.sh", root / "scripts/install-packages.sh");
  // One package every machine has, and one that no machine has.
  ASSERT_TRUE(platform::WriteWholeFile((root / "scripts/debian-packages.txt").string(),
                                       "# packages\nbash\nzuvola-test-missing-package\n"));
  // The search path holds only what the script needs, so there is no sudo on it.
  for (const char* tool : {"bash", "dirname", "grep", "dpkg-query", "id"}) {
    Outcome found = RunShell(std::string("command -v ") + tool);
    ASSERT_EQ(found.exitCode, 0) << tool;
    fs::create_symlink(found.output.substr(0, found.output.find('\n')), root / "bin" / tool);
  }
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);

  // Run as root, the test runs the script as the unprivileged user "nobody".
  const std::string user = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  Outcome run = RunShell(user + "env -i PATH=" + (root / "bin").string() + " " +
                         (root / "scripts/install-packages.sh").string());
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("missing: zuvola-test-missing-package\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("as root"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("install sudo"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Installing:"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("not found"), std::string::npos) << run.output;
  fs::remove_all(root);
}

}  // namespace

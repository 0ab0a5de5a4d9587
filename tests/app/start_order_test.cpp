// Zuvola started many times in a row on a virtual X server (run under xvfb-run), without a window manager and, when
// ZUVOLA_TEST_WINDOW_MANAGER names one (openbox), under that manager: whatever the order in which the splash's
// waiter and the welcome window's thread get to the welcome window, the window shows once the splash time is over.
// The splash time is short here, and the welcome window's build is held up on purpose in some of the starts: before
// its window exists, and between its loading and its hide.
#include <gtest/gtest.h>

#include <string>

#include "shell_harness.h"
#include "../support/x_windows.h"

namespace zuvola::shell_test {
namespace {

TEST(StartOrder, TheWelcomeWindowShowsAfterTheSplashAtEveryStart) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  x_test::WindowManager manager;
  if (manager.Wanted()) {
    ASSERT_TRUE(x_test::WindowManager::Running()) << "the window manager did not start";
  }
  ProgramFolder folder("");
  struct Case {
    const char* name;
    const char* timing;  // splash, pause before the welcome window's loading, pause before its hide (ms)
    int starts;
  };
  const Case cases[] = {
      {"as it comes", "300,0,0", 4},
      {"welcome window not yet loaded", "300,3000,0", 2},
      {"welcome window not yet hidden", "300,0,3000", 2},
  };
  for (const Case& c : cases) {
    for (int start = 1; start <= c.starts; ++start) {
      SCOPED_TRACE(std::string(c.name) + ", start " + std::to_string(start));
      ShellRun run = folder.Run("start-order", c.timing);
      ASSERT_TRUE(run.finished);
      EXPECT_EQ(run.findings["welcome_shown"], "1");
      EXPECT_EQ(run.findings["welcome_mapped"], "1");
      EXPECT_EQ(run.findings["splash_visible"], "0");
      EXPECT_TRUE(run.ended);
      EXPECT_EQ(run.exitCode, 0);
    }
  }
}

}  // namespace
}  // namespace zuvola::shell_test

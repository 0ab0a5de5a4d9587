// The shell driven through the kit's automation in a program folder of its own: start-up with equal and differing
// versions, the updater's argument line, the windows' first state, the splash time and the shutdown.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "shell_harness.h"

namespace zuvola::shell_test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// Up to date (no version configured, an empty one, or the program's own): no updater, and the windows come up as at every start.
class UpToDateStart : public ::testing::TestWithParam<const char*> {};

TEST_P(UpToDateStart, BuildsTheWindowsHiddenWithoutUpdaterAndClosingTheMainWindowEndsWithZero) {
  ProgramFolder folder(GetParam());
  ShellRun run = folder.Run("startup");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.findings["main_found"], "1");
  EXPECT_EQ(run.findings["main_visible"], "0");
  EXPECT_EQ(run.findings["work_state"], "等待工作");
  EXPECT_EQ(run.findings["page_name"], "");
  EXPECT_EQ(run.findings["list_counts"], "0");
  EXPECT_EQ(run.findings["same_folder_checked"], "1");
  EXPECT_EQ(run.findings["splash_found"], "1");
  EXPECT_EQ(run.findings["welcome_found"], "1");
  EXPECT_EQ(run.findings["welcome_visible"], "0");
  EXPECT_EQ(run.findings["pages_shown"], "");  // shown, the main window has no page until one is chosen
  EXPECT_EQ(run.findings["combos"],
            "26:3:720X480(480P) 19:0:自动 22:0:自动 23:0:自动 24:0:自动 25:0:自动 ");
  EXPECT_EQ(run.findings["list_columns_in_order"], "1");
  EXPECT_EQ(run.findings["navigation_rows"], "6");
  // Each choice as "item:page name:pages shown". Item 4's page name differs from its navigation text, and the
  // about item (6) shows its page but keeps the name of the page chosen before it.
  EXPECT_EQ(run.findings["navigation"],
            "4:WORD压缩:9 | 6:WORD压缩:11 | 1:视屏压缩:6 | 2:图片压缩:7 | 3:PDF压缩:8 | 5:PPT压缩:10 | "
            "6:PPT压缩:11 | ");
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(folder.UpdaterRecord(/*seconds=*/5), "");
  // The kit's library file was written into the current folder, not the program folder.
  EXPECT_EQ(platform::FileSize(folder.WorkingFolder() + "/XCGUI.so"), platform::FileSize(ZUVOLA_CARRIED_KIT_FILE));
}

INSTANTIATE_TEST_SUITE_P(Settings, UpToDateStart,
                         ::testing::Values("", "latest_version=1.0.0.0\n", "latest_version=\n"));

// The argument line the updater receives as its one argument: key|""|0|pid|<program folder>/Zuvola.
void ExpectUpdaterLine(const ProgramFolder& folder, const std::string& key, int processId) {
  std::vector<std::string> record = Lines(folder.UpdaterRecord());
  ASSERT_EQ(record.size(), 2u);
  EXPECT_EQ(record[0], "1");  // one argument, blanks in the folder's path notwithstanding
  EXPECT_EQ(record[1], key + "||0|" + std::to_string(processId) + "|" + folder.Path() + "/Zuvola");
}

// The statistics page is asked for once, in the background: a page that keeps its answer back until the program
// has ended holds up nothing, and the main window is built all the same.
TEST(StatisticsPage, IsFetchedOnceAndNeverWaitedFor) {
  httplib::Server server;
  std::mutex mutex;
  std::condition_variable released;
  bool runOver = false;
  std::atomic<int> visits{0};
  std::string target;
  std::string marker;
  server.Get("/count", [&](const httplib::Request& request, httplib::Response& response) {
    std::unique_lock lock(mutex);
    ++visits;
    target = request.target;
    platform::WriteWholeFile(marker, "1");
    released.wait_for(lock, std::chrono::seconds(60), [&] { return runOver; });
    response.set_content("ok", "text/plain");
  });
  int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.listen_after_bind(); });

  ProgramFolder folder("statistics_address=http://127.0.0.1:" + std::to_string(port) + "/count?from=zuvola\n");
  {
    std::lock_guard lock(mutex);
    marker = folder.Path() + "/visited";
  }
  ShellRun run = folder.Run("statistics");
  {
    std::lock_guard lock(mutex);
    runOver = true;
  }
  released.notify_all();
  server.stop();
  serving.join();

  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.findings["main_found"], "1");
  EXPECT_EQ(run.findings["visit_seen"], "1");
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(visits.load(), 1);
  EXPECT_EQ(target, "/count?from=zuvola");
}

TEST(OutdatedStart, RefusedStartsTheUpdaterShowsTheMessageOpensNoWindowAndStaysAlive) {
  ProgramFolder folder("latest_version=2.0.0.0\napplication_key=0123456789abcdef0123456789abcdef\n");
  ShellRun run = folder.Run("refused", "", /*waitForEnd=*/false);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.findings["message"], "不是最新版无法使用！");
  EXPECT_EQ(run.findings["caption"], "信息：");
  EXPECT_EQ(run.findings["message_kind"], "2");
  EXPECT_EQ(run.findings["message_flags"], "8192");  // one OK button, no icon, modal for the thread
  EXPECT_EQ(run.findings["any_window"], "0");
  EXPECT_TRUE(run.aliveAfterFindings);  // the updater ends it by its id
  ExpectUpdaterLine(folder, "0123456789abcdef0123456789abcdef", run.processId);
}

TEST(OutdatedStart, RefusedWithoutAnUpdaterEndsTheProcessInsteadOfLingering) {
  ProgramFolder folder("latest_version=2.0.0.0\n", /*withUpdater=*/false);
  ShellRun run = folder.Run("refused");
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 0);
}

TEST(OutdatedStart, AllowedStartsTheUpdaterAndStillShowsTheSplash) {
  ProgramFolder folder("latest_version=0.9\nmay_run_outdated=1\n");
  ShellRun run = folder.Run("outdated-allowed");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.findings["splash_visible"], "1");
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 0);
  ExpectUpdaterLine(folder, "", run.processId);
}

TEST(SplashAndWelcome, WelcomeFollowsTenSecondsAfterTheSplashFillsItsPictureAndClosingItEndsWithZero) {
  ProgramFolder folder("");
  std::string shot = std::string(ZUVOLA_TEST_BIN_DIR) + "/shell_welcome_offscreen.png";
  ShellRun run = folder.Run("welcome", shot);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.findings["splash_frames"], "130");
  // The welcome window follows the splash by ten seconds: the longest time between the two that the driver's looks
  // allow reaches ten seconds, and the shortest stays within twelve, however late a busy machine let it look.
  EXPECT_GE(std::stoi(run.findings["welcome_after_ms_at_most"]), 10000);
  EXPECT_LE(std::stoi(run.findings["welcome_after_ms_at_least"]), 12000);
  EXPECT_EQ(run.findings["splash_visible_after"], "0");
  EXPECT_EQ(run.findings["note_text"], "[]");
  EXPECT_EQ(run.findings["picture_read"], "1");
  EXPECT_EQ(run.findings["picture_mismatches"], "0");
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 0);
}

}  // namespace
}  // namespace zuvola::shell_test

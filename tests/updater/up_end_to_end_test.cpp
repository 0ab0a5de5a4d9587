// The built programs on a virtual X server (run under xvfb-run): Zuvola, outdated and not allowed to run, starts the
// real up from its program folder; up ends Zuvola, asks the local update server, shows its question and its window,
// installs the changed files and asks whether to start Zuvola again. The boxes are answered with the keyboard and
// the window is photographed through the X server, as a user would see it.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/paths.h"
#include "platform/process.h"
#include "up_harness.h"
#include "../support/waiting.h"
#include "../support/x_windows.h"

namespace zuvola::up_test {
namespace {

namespace fs = std::filesystem;

const std::string kKey = "0123456789abcdef0123456789abcdef";

using x_test::AnswerWindowWithKey;
using x_test::Output;
using x_test::WaitForVisibleWindow;

// The process running the executable at path, 0 when there is none.
int ProcessRunning(const std::string& path) {
  std::string wanted = fs::canonical(path).string();
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::error_code error;
    auto target = fs::read_symlink(entry.path() / "exe", error);
    if (!error && target == wanted) return std::atoi(entry.path().filename().c_str());
  }
  return 0;
}

// Removes the test's folder at the end however the test ends, first ending the copied programs that still run there,
// so that a failed step leaves no up with a box open behind it.
class TestFolder {
 public:
  TestFolder(fs::path root, fs::path programs) : root_(std::move(root)), programs_(std::move(programs)) {}
  ~TestFolder() {
    for (const char* program : {"up", "Zuvola"}) {
      if (!fs::exists(programs_ / program)) continue;
      if (int id = ProcessRunning((programs_ / program).string())) platform::EndProcess(id);
    }
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

 private:
  fs::path root_, programs_;
};

bool WaitUntil(const std::function<bool()>& condition, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

TEST(UpOnScreen, OutdatedZuvolaStartsTheRealUpWhichEndsItShowsItsWindowAndInstallsTheFiles) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  UpdateServer server({{"/布局文件/extra.xml", "<window/>"}, {"/notes.txt", "what changed"}}, kKey);
  server.Start();

  fs::path root = fs::temp_directory_path() / ("zuvola up on screen " + std::to_string(getpid()));
  fs::remove_all(root);
  fs::path folder = root / "程序 目录";
  TestFolder cleanUp(root, folder);
  fs::create_directories(folder / "布局文件");
  fs::create_directories(root / "tmp");
  const fs::path dist = ZUVOLA_DIST_DIR;
  for (const char* program : {"Zuvola", "up", "XCGUI.so"}) fs::copy_file(dist / program, folder / program);
  for (const char* file : {"updata.xml", "logo.xml", "wecome.xml", "main.xml"}) {
    fs::copy_file(dist / "布局文件" / file, folder / "布局文件" / file);
  }
  fs::create_directory_symlink(dist / "资源文件", folder / "资源文件");
  platform::WriteWholeFile((folder / "settings.ini").string(),
                           "latest_version=2.0.0.0\nmay_run_outdated=0\napplication_key=" + kKey +
                               "\nupdate_server=" + server.BaseUrl() + "\n");

  platform::ProcessStart start;
  start.executable = "/usr/bin/env";
  fs::create_directories(root / "runtime");
  fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directories(root / "home");
  fs::create_directories(root / "cache");
  // The programs get folders of their own, whatever the test's environment holds: up's lock lies in the home
  // folder and its downloads in the cache folder.
  start.arguments = {"env",
                     "TMPDIR=" + (root / "tmp").string() + "/",
                     "HOME=" + (root / "home").string(),
                     "XDG_RUNTIME_DIR=" + (root / "runtime").string(),
                     "XDG_CACHE_HOME=" + (root / "cache").string(),
                     (folder / "Zuvola").string()};
  start.workingFolder = root.string();
  start.noInput = true;
  platform::StartedProcess zuvola = platform::StartProcess(start);
  ASSERT_NE(zuvola.processId, 0);

  // up ends Zuvola before it asks the server anything, and then asks whether to update.
  std::string question = WaitForVisibleWindow("温馨提示", testing::kGenerousSeconds);
  ASSERT_FALSE(question.empty());
  int exitCode = 0;
  EXPECT_TRUE(WaitUntil([&] { return platform::TryReap(zuvola.processId, exitCode); }, testing::kGenerousSeconds));
  EXPECT_EQ(exitCode, 128 + 9);
  // The first key is left out on purpose: a key that is lost must not leave the test waiting on the box.
  ASSERT_TRUE(AnswerWindowWithKey(question, "Return", testing::kGenerousSeconds, /*skipFirstKey=*/true));

  // The window shows while the files arrive; at the end up asks whether to start Zuvola again.
  std::string window = WaitForVisibleWindow("Zuvola 更新", testing::kGenerousSeconds);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(folder / "notes.txt"); }, testing::kGenerousSeconds));
  std::string restart = WaitForVisibleWindow("温馨提示", testing::kGenerousSeconds);
  ASSERT_FALSE(restart.empty());
  ASSERT_TRUE(AnswerWindowWithKey(restart, "Escape"));
  // Photographed once the box has gone and the window has drawn itself again where the box was: both bars full,
  // the accent colour running across the lower half of the window.
  EXPECT_TRUE(WaitUntil([&] { return Output("xdotool search --onlyvisible --name '^温馨提示$' 2>/dev/null").empty(); },
                        testing::kGenerousSeconds));
  std::string png = std::string(ZUVOLA_TEST_BIN_DIR) + "/up_window.png";
  int width = 0;
  int accent = 0;
  WaitUntil(
      [&] {
        Output("import -window " + window + " '" + png + "'");
        int height = 0, channels = 0;
        unsigned char* picture = stbi_load(png.c_str(), &width, &height, &channels, 3);
        if (picture == nullptr) return false;
        accent = 0;
        for (int i = 0; i < width * height; ++i) {
          const unsigned char* p = picture + i * 3;
          accent += std::abs(p[0] - 0x0e) < 30 && std::abs(p[1] - 0x9c) < 30 && std::abs(p[2] - 0xda) < 30;
        }
        stbi_image_free(picture);
        return accent > 2 * 300 * 8;
      },
      testing::kGenerousSeconds);
  EXPECT_EQ(width, 460);
  EXPECT_GT(accent, 2 * 300 * 8);

  std::string bytes;
  platform::ReadWholeFile((folder / "notes.txt").string(), bytes);
  EXPECT_EQ(bytes, "what changed");
  platform::ReadWholeFile((folder / "布局文件/extra.xml").string(), bytes);
  EXPECT_EQ(bytes, "<window/>");

  // Answered No: up stays with its window until the window is closed.
  EXPECT_NE(ProcessRunning((folder / "up").string()), 0);
}

}  // namespace
}  // namespace zuvola::up_test

// The built program on a virtual X server (run under xvfb-run): the real Zuvola from its program folder, found and
// photographed through the X server, then closed with its own close button; and the main window, which only the
// welcome window's add-file button shows, made visible by the driver and saved through the kit, also once made
// larger, and the screen with its Chinese file dialog open.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "platform/process.h"
#include "shell_harness.h"
#include "../support/waiting.h"
#include "../support/x_windows.h"

namespace zuvola::shell_test {
namespace {

const std::string kPictures = ZUVOLA_TEST_BIN_DIR;

using x_test::Output;
using x_test::WaitForVisibleWindow;

struct Picture {
  int width = 0;
  int height = 0;
  std::set<unsigned> colours;
  // Pixels in the rectangle whose red, green and blue are all below (dark) or above (light) the limit.
  int Count(int left, int top, int right, int bottom, bool dark, int limit) const {
    int count = 0;
    for (int y = top; y < bottom && y < height; ++y) {
      for (int x = left; x < right && x < width; ++x) {
        const auto* p = reinterpret_cast<const unsigned char*>(&pixels[(y * width + x) * 3]);
        bool all = dark ? (p[0] < limit && p[1] < limit && p[2] < limit) : (p[0] > limit && p[1] > limit && p[2] > limit);
        count += all;
      }
    }
    return count;
  }
  std::string pixels;
};

Picture Load(const std::string& path) {
  Picture picture;
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
  if (data == nullptr) return picture;
  picture.pixels.assign(reinterpret_cast<char*>(data), static_cast<std::size_t>(picture.width * picture.height * 3));
  stbi_image_free(data);
  for (std::size_t i = 0; i + 2 < picture.pixels.size(); i += 3 * 7) {
    picture.colours.insert(static_cast<unsigned char>(picture.pixels[i]) << 16 |
                           static_cast<unsigned char>(picture.pixels[i + 1]) << 8 |
                           static_cast<unsigned char>(picture.pixels[i + 2]));
  }
  return picture;
}

// Photographs the window into the file until the picture shows what drawn asks of it, or a time that only a hang
// takes has passed: a window is mapped before it is painted, and a busy machine may paint it long after.
Picture PhotographOnceDrawn(const std::string& window, const std::string& path,
                            const std::function<bool(const Picture&)>& drawn) {
  Picture picture;
  testing::WaitUntil([&] {
    Output("import -window " + window + " '" + path + "'");
    picture = Load(path);
    return drawn(picture);
  });
  return picture;
}

TEST(ZuvolaOnScreen, SplashThenWelcomeAreShownWithTheirTextsAndTheCloseButtonEndsTheProgram) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  std::filesystem::path workingFolder = std::filesystem::temp_directory_path() / "zuvola end to end";
  std::filesystem::create_directories(workingFolder);
  platform::ProcessStart start;
  start.executable = std::string(ZUVOLA_DIST_DIR) + "/Zuvola";
  start.arguments = {start.executable};
  start.workingFolder = workingFolder.string();
  platform::StartedProcess program = platform::StartProcess(start);
  ASSERT_NE(program.processId, 0);

  std::string splash = WaitForVisibleWindow("Zuvola", testing::kGenerousSeconds);
  ASSERT_FALSE(splash.empty());
  std::string splashPng = kPictures + "/zuvola_splash.png";
  Picture splashPicture = PhotographOnceDrawn(splash, splashPng, [](const Picture& picture) {
    return picture.width == 420 && picture.colours.size() > 20 && picture.Count(100, 330, 320, 356, true, 160) > 40;
  });
  ASSERT_EQ(splashPicture.width, 420);
  EXPECT_GT(splashPicture.colours.size(), 20u);
  // The name and the Chinese line under the logo draw dark glyphs on the white card.
  EXPECT_GT(splashPicture.Count(100, 330, 320, 356, true, 160), 40);

  std::string welcome = WaitForVisibleWindow("Zuvola - 欢迎", testing::kGenerousSeconds);
  ASSERT_FALSE(welcome.empty());
  EXPECT_TRUE(Output("xdotool search --onlyvisible --name '^Zuvola$' 2>/dev/null").empty());  // splash hidden
  std::string welcomePng = kPictures + "/zuvola_welcome.png";
  Picture welcomePicture = PhotographOnceDrawn(welcome, welcomePng, [](const Picture& picture) {
    return picture.width == 1200 && picture.colours.size() > 100 &&
           picture.Count(130, 520, 300, 546, false, 200) > 40;
  });
  ASSERT_EQ(welcomePicture.width, 1200);
  EXPECT_GT(welcomePicture.colours.size(), 100u);
  // The add-file button's Chinese text: light glyphs on the accent button.
  EXPECT_GT(welcomePicture.Count(130, 520, 300, 546, false, 200), 40);

  // The close button sits at the right end of the top band.
  Output("xdotool mousemove --window " + welcome + " 1177 17 click 1");
  int exitCode = -1;
  bool ended = false;
  testing::WaitUntil([&] { return ended = platform::TryReap(program.processId, exitCode); });
  if (!ended) platform::EndProcess(program.processId);
  EXPECT_TRUE(ended);
  EXPECT_EQ(exitCode, 0);
  std::filesystem::remove_all(workingFolder);
}

TEST(ZuvolaOnScreen, MainWindowShowsTheChosenPageWithItsChineseTexts) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  ProgramFolder folder("");
  std::string png = kPictures + "/zuvola_main.png";
  ShellRun run = folder.Run("main-picture", png);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.findings["saved"], "1");
  EXPECT_EQ(run.exitCode, 0);
  Picture main = Load(png);
  ASSERT_EQ(main.width, 1200);
  ASSERT_EQ(main.height, 700);
  // The navigation's names are light glyphs on navy; the empty video page's title is dark on the light page.
  EXPECT_GT(main.Count(60, 160, 190, 400, false, 180), 200);
  EXPECT_GT(main.Count(600, 300, 800, 340, true, 90), 40);

  // Resized as by a drag of its corner, the window is drawn at its new size.
  EXPECT_EQ(run.findings["saved_resized"], "1");
  Picture resized = Load(kPictures + "/zuvola_main_resized.png");
  EXPECT_EQ(resized.width, 1500);
  EXPECT_EQ(resized.height, 900);
  EXPECT_GT(resized.colours.size(), 100u);
  // The file dialog shows on the screen with Chinese words.
  EXPECT_EQ(run.findings["saved_dialog"], "1");
  EXPECT_NE(run.findings["dialog_words"].find("打开|取消"), std::string::npos) << run.findings["dialog_words"];
  EXPECT_EQ(run.findings["dialog_closed_by_key"], "1");
  EXPECT_EQ(Load(kPictures + "/zuvola_main_file_dialog.png").width, 1600);
}

}  // namespace
}  // namespace zuvola::shell_test

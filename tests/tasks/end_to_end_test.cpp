// Adding files in the built program on a virtual X server (run under xvfb-run): the shell runs from a program folder
// of its own as the installed program runs, the welcome window's add-file button is given a real video, the main
// window shows its row and is saved as a picture in build/tests, and then a folder is added on the image page.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <filesystem>
#include <set>

#include "jobs_test_support.h"
#include "shell_harness.h"

namespace zuvola::shell_test {
namespace {

TEST(AddingOnScreen, TheWelcomeAddFileShowsTheVideoRowAndAFolderFillsTheImagePage) {
  zuvola::testing::ScratchFolder media;
  std::string video = media / "我的 clip.mp4";
  ASSERT_TRUE(zuvola::testing::MakeClip(video, 1, "320x240"));
  std::string pictures = media / "图片 folder";
  std::filesystem::create_directories(pictures);
  ASSERT_TRUE(zuvola::testing::MakePicture(pictures + "/b.png", "40x30"));
  ASSERT_TRUE(zuvola::testing::MakePicture(pictures + "/a.JPG", "30x20"));

  ProgramFolder folder("", false, "tasks_adding_driver");
  ShellRun run = folder.Run(video, pictures);
  ASSERT_TRUE(run.finished);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 0);
  auto& found = run.findings;
  EXPECT_EQ(found["main_visible"], "1");
  EXPECT_EQ(found["welcome_visible"], "0");
  EXPECT_EQ(found["page_name"], "视屏压缩");
  EXPECT_EQ(found["video_rows"], "我的 clip.mp4");
  EXPECT_EQ(found["video_pixels"], "320X240");
  EXPECT_EQ(found["video_list_area_visible"], "1");
  EXPECT_EQ(found["picture_saved"], "1");
  EXPECT_EQ(found["page_name_after"], "图片压缩");
  // "*.jpg" is listed before "*.png".
  EXPECT_EQ(found["image_rows"], "a.JPG|b.png");
  EXPECT_EQ(found["image_list_area_visible"], "1");

  // The saved main window is a real picture of the whole window, not a blank surface.
  std::string saved = std::string(ZUVOLA_TEST_BIN_DIR) + "/adding-main-window.png";
  std::filesystem::copy_file(folder.WorkingFolder() + "/adding-main-window.png", saved,
                             std::filesystem::copy_options::overwrite_existing);
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(saved.c_str(), &width, &height, &channels, 3);
  ASSERT_NE(pixels, nullptr);
  EXPECT_GE(width, 1200);
  EXPECT_GE(height, 700);
  std::set<unsigned> colours;
  for (int i = 0; i < width * height; i += 97) {
    colours.insert(pixels[i * 3] << 16 | pixels[i * 3 + 1] << 8 | pixels[i * 3 + 2]);
  }
  stbi_image_free(pixels);
  EXPECT_GT(colours.size(), 8u);
}

}  // namespace
}  // namespace zuvola::shell_test

// A real window on an X server (run under xvfb-run): shown, mapped, and saved as a PNG with its Chinese text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "kit_test_support.h"
#include "../support/waiting.h"

namespace zuvola::kit_test {
namespace {

TEST(KitRealWindow, ShowsTheWindowWithChineseTextOnTheScreen) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  ASSERT_TRUE(XInitXCGUI(u"f"));
  HWINDOW window = XC_LoadLayout(W(LayoutPath("controls.xml")).c_str(), nullptr);
  ASSERT_NE(window, nullptr);
  XWnd_AdjustLayout(window);
  XWnd_ShowWindow(window, SW_SHOW);
  XC_WaitMessages(300);
  ASSERT_TRUE(XAuto_WaitIdle(window, testing::kGenerousMilliseconds));
  EXPECT_TRUE(XAuto_IsVisible(window));

  // The X server knows the window by its Chinese title.
  FILE* search = popen("xdotool search --onlyvisible --name '测试窗口' 2>/dev/null", "r");
  ASSERT_NE(search, nullptr);
  char line[64] = {};
  bool found = std::fgets(line, sizeof line, search) != nullptr;
  pclose(search);
  EXPECT_TRUE(found);

  std::string png = std::string(ZUVOLA_TEST_BIN_DIR) + "/kit_real_window.png";
  ASSERT_TRUE(XAuto_SaveWindowPng(window, W(png).c_str()));
  Pixels pixels = ReadPng(png);
  ASSERT_EQ(pixels.width, 480);
  std::set<std::uint32_t> colours;
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) colours.insert(pixels.At(x, y));
  }
  EXPECT_GT(colours.size(), 20u);  // far more than a blank background
  // The caption text "你好，世界" draws light glyph pixels on its dark bar.
  RECT text = RectOf(XC_GetObjectByID(window, 10));
  int glyphPixels = 0;
  for (int y = text.top; y < text.bottom; ++y) {
    for (int x = text.left; x < text.right; ++x) {
      if ((pixels.At(x, y) & 0xFF) > 0xC0 && ((pixels.At(x, y) >> 16) & 0xFF) > 0xC0) ++glyphPixels;
    }
  }
  EXPECT_GT(glyphPixels, 40);
  XAuto_CloseWindow(window);
}

}  // namespace
}  // namespace zuvola::kit_test

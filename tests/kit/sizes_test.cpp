// What changes with an element's or a window's size: a text shortened to its width, and the welcome window's
// add-file button kept on its spot of the stretched picture.
#include <gtest/gtest.h>

#include "kit_test_support.h"

namespace zuvola::kit_test {
namespace {

std::string ShownText(HXCGUI object) {
  char16_t buffer[512] = {};
  XAuto_GetShownText(object, buffer, 512);
  return A(buffer);
}

std::string ToolTip(HXCGUI object) {
  char16_t buffer[512] = {};
  XAuto_GetToolTip(object, buffer, 512);
  return A(buffer);
}

TEST(KitSizes, ATextTooLongForItsWidthIsDrawnEndingInAnEllipsisAndShowsWholeInItsToolTip) {
  ASSERT_TRUE(XInitXCGUI(u"f"));
  HWINDOW window = XC_LoadLayout(W(LayoutPath("long_text.xml")).c_str(), nullptr);
  ASSERT_NE(window, nullptr);
  XWnd_AdjustLayout(window);
  XWnd_ShowWindow(window, SW_SHOW);
  HXCGUI title = XC_GetObjectByID(window, 1);
  const std::string png = TempPath("long_text.png");

  const std::string longName = "二零二六年春节全家福旅行视频合集第一部分高清原始素材备份";
  XShapeText_SetText(title, W(longName).c_str());
  ASSERT_TRUE(XAuto_SaveWindowPng(window, W(png).c_str()));  // drawn once
  const std::string shown = ShownText(title);
  EXPECT_NE(shown, longName);
  EXPECT_EQ(shown.substr(shown.size() - 3), "…");
  EXPECT_EQ(longName.rfind(shown.substr(0, shown.size() - 3), 0), 0u) << shown;  // whole characters from the start
  EXPECT_EQ(ToolTip(title), longName);
  EXPECT_EQ(TextOf(title), longName);  // the text itself stays whole

  // A file name keeps its extension after the "…".
  XShapeText_SetText(title, W(longName + ".mp4").c_str());
  ASSERT_TRUE(XAuto_SaveWindowPng(window, W(png).c_str()));
  EXPECT_NE(ShownText(title).find("….mp4"), std::string::npos) << ShownText(title);

  // A name that fits is drawn whole, with no tool tip.
  XShapeText_SetText(title, W("短名.mp4").c_str());
  ASSERT_TRUE(XAuto_SaveWindowPng(window, W(png).c_str()));
  EXPECT_EQ(ShownText(title), "短名.mp4");
  EXPECT_EQ(ToolTip(title), "");
  XAuto_CloseWindow(window);
}

TEST(KitSizes, TheWelcomeAddFileButtonStaysOnTheSameSpotOfThePictureAtEverySize) {
  ASSERT_TRUE(XInitXCGUI(u"f"));
  HWINDOW window =
      XC_LoadLayout(W(std::string(ZUVOLA_SOURCE_DIR) + "/resources/layouts/wecome.xml").c_str(), nullptr);
  ASSERT_NE(window, nullptr);
  HXCGUI picture = XC_GetObjectByID(window, 67);
  HXCGUI button = XC_GetObjectByID(window, 66);
  struct Place {
    double x, y;
  };
  auto place = [&](int width, int height) {
    XAuto_ResizeWindow(window, width, height);
    XWnd_AdjustLayout(window);
    RECT area = RectOf(picture), rect = RectOf(button);
    EXPECT_EQ(area.right - area.left, width);
    EXPECT_EQ(area.bottom - area.top, height);
    return Place{((rect.left + rect.right) / 2.0 - area.left) / (area.right - area.left),
                 ((rect.top + rect.bottom) / 2.0 - area.top) / (area.bottom - area.top)};
  };
  const Place usual = place(1200, 742);
  // At the usual size the button stands under the picture's text column, where the picture leaves room for it.
  RECT rect = RectOf(button);
  EXPECT_EQ(rect.left, 102);
  EXPECT_EQ(rect.top, 516);
  const Place maximised = place(1600, 1000);
  // Within a pixel of the larger picture.
  EXPECT_NEAR(maximised.x, usual.x, 1.0 / 1600);
  EXPECT_NEAR(maximised.y, usual.y, 1.0 / 1000);
  XAuto_CloseWindow(window);
}

}  // namespace
}  // namespace zuvola::kit_test

// The option panels in the real main window on an X server (run under xvfb-run), driven by the real mouse: a row's
// settings button opens the panel, a click picks a combo box entry and a drag moves the quality slider, and the
// items take the values.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "main_window_fixture.h"
#include "tasks/item_making.h"
#include "../support/waiting.h"

namespace zuvola::tasks_test {
namespace {

class OptionPanelRealMouseTest : public MainWindowFixture {
 protected:
  // Moves the X pointer to a point of the main window (window coordinates) and acts there. The X server hands the
  // events to the kit in its own time, so the caller waits for what the action shows with Eventually.
  void Mouse(int x, int y, const std::string& action) {
    RECT frame{};
    XAuto_GetRect(Main(), &frame);
    std::string command = "xdotool mousemove " + std::to_string(frame.left + x) + " " +
                          std::to_string(frame.top + y) + " sleep 0.1 " + action;
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  // True once condition holds after the kit and the window's thread have caught up; false after a long deadline.
  template <typename Condition>
  bool Eventually(Condition condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(testing::kGenerousSeconds);
    for (;;) {
      WaitIdle();
      if (condition()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  RECT Rect(HXCGUI object) {
    RECT rect{};
    XAuto_GetRect(object, &rect);
    return rect;
  }

  // Clicks the centre of an element or row object.
  void ClickAt(HXCGUI object) {
    RECT rect = Rect(object);
    Mouse((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, "click 1");
  }

  template <typename Item>
  Item Stored(const ListFamily<Item>& family, const std::string& id) {
    return *family.list.ItemAt(family.list.FindById(id));
  }

  template <typename Item>
  void OpenSettingsWithTheMouse(const ListFamily<Item>& family, const std::string& id) {
    HXCGUI button = RowObject(Tree(family.treeId), Stored(family, id).common.treeItemId, kRowSettingsButton);
    ASSERT_NE(button, nullptr);
    ClickAt(button);
    ASSERT_TRUE(Eventually([&] { return XAuto_GetLayoutWidth(Element(family.optionsPanelId)) == 300; }));
  }
};

TEST_F(OptionPanelRealMouseTest, TheMousePicksAComboEntryAndMovesTheSliderAndTheItemsTakeTheValues) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  ShowMain();
  XWnd_ShowWindow(Main(), SW_MAXIMIZE);
  WaitIdle();

  ChoosePage(1);
  VideoItem video = NewVideoItem("/videos/a.mp4", {"1 MB", "640X480"}, "");
  AppendItems(VideoFamily(), {video});
  OpenSettingsWithTheMouse(VideoFamily(), video.common.itemId);
  // A click opens the bit-rate box; its entries are 30 pixels high and start right below it.
  RECT box = Rect(Element(22));
  Mouse(box.left + 20, (box.top + box.bottom) / 2, "click 1");
  ASSERT_TRUE(Eventually([&] { return XAuto_IsComboOpen(Element(22)) != FALSE; }));
  Mouse(box.left + 20, box.bottom + 3 * 30 + 15, "click 1");
  EXPECT_TRUE(Eventually([&] { return XAuto_GetComboSelection(Element(22)) == 3; }));
  EXPECT_TRUE(Eventually([&] { return Stored(VideoFamily(), video.common.itemId).settings.videoBitrate == "3000k"; }));

  ChoosePage(2);
  ImageItem image = NewImageItem("/pictures/a.png", {"1 MB", "640X480"}, "");
  AppendItems(ImageFamily(), {image});
  OpenSettingsWithTheMouse(ImageFamily(), image.common.itemId);
  ASSERT_EQ(XAuto_GetPos(Element(58)), 75);
  // The handle sits three quarters along the slider; dragging it to the left lowers the quality.
  RECT slider = Rect(Element(58));
  int width = slider.right - slider.left;
  int middle = (slider.top + slider.bottom) / 2;
  Mouse(slider.left + width * 3 / 4, middle,
        "mousedown 1 sleep 0.1 mousemove_relative -- " + std::to_string(-width / 2) + " 0 sleep 0.1 mouseup 1");
  // The drag is one motion: the slider takes one new position, and the item and then the label follow it.
  int quality = 0;
  ASSERT_TRUE(Eventually([&] {
    quality = XAuto_GetPos(Element(58));
    return quality < 60 && Stored(ImageFamily(), image.common.itemId).settings.quality == quality;
  }));
  WaitIdle();
  char16_t label[32] = {};
  XAuto_GetText(Element(46), label, 32);
  EXPECT_EQ(A(label), std::to_string(quality) + "%");
}

}  // namespace
}  // namespace zuvola::tasks_test

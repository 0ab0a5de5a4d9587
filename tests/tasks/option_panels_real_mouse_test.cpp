// The option panels in the real main window on an X server (run under xvfb-run), driven by the real mouse: a row's
// settings button opens the panel, a click picks a combo box entry and a drag moves the quality slider, and the
// items take the values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "main_window_fixture.h"
#include "tasks/item_making.h"

namespace zuvola::tasks_test {
namespace {

class OptionPanelRealMouseTest : public MainWindowFixture {
 protected:
  // Moves the X pointer to a point of the main window (window coordinates) and acts there, then lets the kit and
  // the window's thread catch up.
  void Mouse(int x, int y, const std::string& action) {
    RECT frame{};
    XAuto_GetRect(Main(), &frame);
    std::string command = "xdotool mousemove " + std::to_string(frame.left + x) + " " +
                          std::to_string(frame.top + y) + " sleep 0.1 " + action + " sleep 0.1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    WaitIdle();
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
    ASSERT_EQ(XAuto_GetLayoutWidth(Element(family.optionsPanelId)), 300);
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
  ASSERT_TRUE(XAuto_IsComboOpen(Element(22)));
  Mouse(box.left + 20, box.bottom + 3 * 30 + 15, "click 1");
  EXPECT_EQ(XAuto_GetComboSelection(Element(22)), 3);
  EXPECT_EQ(Stored(VideoFamily(), video.common.itemId).settings.videoBitrate, "3000k");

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
  int quality = Stored(ImageFamily(), image.common.itemId).settings.quality;
  EXPECT_LT(quality, 60);
  EXPECT_EQ(quality, XAuto_GetPos(Element(58)));
  char16_t label[32] = {};
  XAuto_GetText(Element(46), label, 32);
  EXPECT_EQ(A(label), std::to_string(quality) + "%");
}

}  // namespace
}  // namespace zuvola::tasks_test

// Where the window menu opens: under its button when there is room, otherwise moved to stay inside the window and
// the screen.
#include <gtest/gtest.h>

#include "window_menu.h"

namespace zuvola::kit {
namespace {

TEST(KitMenuPlacement, TheMenuStaysInsideTheWindowAndTheScreen) {
  const QSize menu(120, 100);
  const QRect screen(0, 0, 1280, 1024);
  struct Case {
    const char* name;
    QRect anchor;  // the menu button on the screen
    QRect window;
    QPoint expected;
  } cases[] = {
      {"room below and to the right: under the button", QRect(100, 50, 28, 26), QRect(0, 0, 800, 600),
       QPoint(100, 76)},
      {"button near the window's right edge: moved left to it", QRect(700, 4, 28, 26), QRect(0, 0, 800, 600),
       QPoint(680, 30)},
      {"window running past the screen's right edge: the screen's edge", QRect(1240, 4, 28, 26),
       QRect(600, 0, 1000, 600), QPoint(1160, 30)},
      {"no room below in the window: above the button", QRect(100, 560, 28, 26), QRect(0, 0, 800, 600),
       QPoint(100, 460)},
      {"window smaller than the menu: its top-left corner, inside the screen", QRect(20, 10, 28, 20),
       QRect(10, 5, 80, 60), QPoint(10, 5)},
      {"window at the screen's bottom: above the button on the screen", QRect(300, 1000, 28, 20),
       QRect(0, 500, 800, 700), QPoint(300, 900)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlaceMenu(c.anchor, menu, c.window, screen), c.expected);
  }
}

}  // namespace
}  // namespace zuvola::kit

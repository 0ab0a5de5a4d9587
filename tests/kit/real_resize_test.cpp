// A frameless window resized and moved with the real mouse on an X server (run under xvfb-run), without a window
// manager and, when ZUVOLA_TEST_WINDOW_MANAGER names one (openbox), under that manager, which the test starts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "kit_test_support.h"
#include "../support/x_windows.h"
#include "../support/waiting.h"

namespace zuvola::kit_test {
namespace {

void Xdotool(const std::string& arguments) {
  std::string command = "xdotool " + arguments;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::string Point(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// Drags with the left button from one point to another in a few steps, as a hand would.
void Drag(int fromX, int fromY, int toX, int toY) {
  std::string steps;
  for (int i = 1; i <= 4; ++i) {
    steps += " mousemove " + Point(fromX + (toX - fromX) * i / 4, fromY + (toY - fromY) * i / 4) + " sleep 0.1";
  }
  Xdotool("mousemove " + Point(fromX, fromY) + " sleep 0.2 mousedown 1 sleep 0.2" + steps + " sleep 0.2 mouseup 1");
}

// The window's frame once it equals the expected one, or its last frame after a generous wait: a window manager
// resizes and moves in its own time.
RECT FrameOnceItIs(HWINDOW window, const RECT& expected) {
  RECT frame = RectOf(window);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(testing::kGenerousSeconds);
  while ((frame.left != expected.left || frame.top != expected.top || frame.right != expected.right ||
          frame.bottom != expected.bottom) &&
         std::chrono::steady_clock::now() < deadline) {
    XC_WaitMessages(50);
    frame = RectOf(window);
  }
  return frame;
}

std::string Describe(const RECT& r) {
  return Point(r.left, r.top) + " " + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

TEST(KitRealResize, DraggingTheCornerResizesTheWindowNeverBelowItsMinimumAndTheCaptionStillMovesIt) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  x_test::WindowManager manager;
  if (manager.Wanted()) {
    ASSERT_TRUE(x_test::WindowManager::Running()) << "the window manager did not start";
  }
  ASSERT_TRUE(XInitXCGUI(u"f"));
  HWINDOW window = XC_LoadLayout(W(LayoutPath("resizable.xml")).c_str(), nullptr);
  ASSERT_NE(window, nullptr);
  XWnd_SetMinimumSize(window, 1200, 700);
  XWnd_AdjustLayout(window);
  XWnd_ShowWindow(window, SW_SHOW);
  XC_WaitMessages(300);
  ASSERT_TRUE(XAuto_WaitIdle(window, testing::kGenerousMilliseconds));
  const RECT start = RectOf(window);
  ASSERT_EQ(start.right - start.left, 1250) << Describe(start);
  ASSERT_EQ(start.bottom - start.top, 750) << Describe(start);

  // The bottom-right corner, two pixels inside the window, dragged outwards grows the window by as much.
  Drag(start.right - 2, start.bottom - 2, start.right + 148, start.bottom + 98);
  RECT grown = FrameOnceItIs(window, {start.left, start.top, start.right + 150, start.bottom + 100});
  EXPECT_EQ(grown.right - grown.left, 1400) << Describe(grown);
  EXPECT_EQ(grown.bottom - grown.top, 850) << Describe(grown);
  EXPECT_EQ(grown.left, start.left);
  EXPECT_EQ(grown.top, start.top);

  // Dragged far inwards, it stops at the minimum size.
  Drag(grown.right - 2, grown.bottom - 2, grown.right - 402, grown.bottom - 302);
  RECT least = FrameOnceItIs(window, {start.left, start.top, start.left + 1200, start.top + 700});
  EXPECT_EQ(least.right - least.left, 1200) << Describe(least);
  EXPECT_EQ(least.bottom - least.top, 700) << Describe(least);

  // The caption band still moves the window, at the same size.
  Drag(least.left + 300, least.top + 20, least.left + 350, least.top + 50);
  RECT moved = FrameOnceItIs(window, {least.left + 50, least.top + 30, least.right + 50, least.bottom + 30});
  EXPECT_EQ(moved.left, least.left + 50) << Describe(moved);
  EXPECT_EQ(moved.top, least.top + 30) << Describe(moved);
  EXPECT_EQ(moved.right - moved.left, 1200) << Describe(moved);

  // The page below follows the window's size.
  RECT page = RectOf(XC_GetObjectByID(window, 2));
  EXPECT_EQ(page.right - page.left, 1200);
  EXPECT_EQ(page.bottom, 700);
  std::string png = std::string(ZUVOLA_TEST_BIN_DIR) + "/kit_real_resize" + (manager.Wanted() ? "_wm" : "") + ".png";
  EXPECT_TRUE(XAuto_SaveWindowPng(window, W(png).c_str()));
  XAuto_CloseWindow(window);
}

// The splash and the update window have no minimum size: they keep the size their layout gives, and a drag at their
// edges, where a resizable window has its grips, changes nothing.
TEST(KitRealResize, WindowsWithoutAMinimumSizeKeepTheirSizeWhenTheirCornerIsDragged) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  x_test::WindowManager manager;
  if (manager.Wanted()) {
    ASSERT_TRUE(x_test::WindowManager::Running()) << "the window manager did not start";
  }
  ASSERT_TRUE(XInitXCGUI(u"f"));
  for (const char* layout : {"logo.xml", "updata.xml"}) {
    SCOPED_TRACE(layout);
    HWINDOW window = XC_LoadLayout(W(std::string(ZUVOLA_DIST_DIR) + "/布局文件/" + layout).c_str(), nullptr);
    ASSERT_NE(window, nullptr);
    XWnd_AdjustLayout(window);
    XWnd_ShowWindow(window, SW_SHOW);
    XC_WaitMessages(300);
    ASSERT_TRUE(XAuto_WaitIdle(window, testing::kGenerousMilliseconds));
    const RECT start = RectOf(window);
    // Outwards and inwards at the bottom-right corner, then outwards at the bottom-left one.
    const int moves[][4] = {{start.right - 2, start.bottom - 2, 150, 100},
                            {start.right - 2, start.bottom - 2, -300, -250},
                            {start.left + 1, start.bottom - 2, -120, 80}};
    for (const auto& move : moves) {
      Drag(move[0], move[1], move[0] + move[2], move[1] + move[3]);
      XC_WaitMessages(500);
      const RECT now = RectOf(window);
      EXPECT_TRUE(now.left == start.left && now.top == start.top && now.right == start.right &&
                  now.bottom == start.bottom)
          << Describe(start) << " became " << Describe(now);
    }
    XAuto_CloseWindow(window);
    XC_WaitMessages(100);
  }
}

}  // namespace
}  // namespace zuvola::kit_test

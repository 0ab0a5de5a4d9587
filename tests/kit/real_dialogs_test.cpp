// Dialogs on an X server (run under xvfb-run): while a file dialog, a folder browser or an owner-less message box is
// open, a real click on another window of the program reaches no handler; once it is closed, the same click does.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <signal.h>
#include <unistd.h>

#include "kit_test_support.h"
#include "platform/process.h"

namespace zuvola::kit_test {
namespace {

std::atomic<int> clicks{0};

int OnAddClick(BOOL*) {
  clicks.fetch_add(1);
  return 0;
}

void Xdotool(const std::string& arguments) {
  std::string command = "xdotool " + arguments;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::string Point(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// The number of this program's windows mapped on the screen.
int VisibleWindows() {
  std::string command = "xdotool search --onlyvisible --pid " + std::to_string(getpid()) + " 2>/dev/null";
  FILE* found = popen(command.c_str(), "r");
  if (found == nullptr) return -1;
  int lines = 0;
  for (int c; (c = std::fgetc(found)) != EOF;) lines += c == '\n' ? 1 : 0;
  pclose(found);
  return lines;
}

// A point on the text of the visible box with that title: the middle of its top part.
std::string TextOfBox(const std::string& title) {
  std::string command = "xdotool search --sync --onlyvisible --name '^" + title + "$' getwindowgeometry --shell";
  FILE* found = popen(command.c_str(), "r");
  if (found == nullptr) return Point(0, 0);
  int x = 0, y = 0, width = 0;
  char line[128];
  while (std::fgets(line, sizeof line, found) != nullptr) {
    std::sscanf(line, "X=%d", &x);
    std::sscanf(line, "Y=%d", &y);
    std::sscanf(line, "WIDTH=%d", &width);
  }
  pclose(found);
  return Point(x + width / 2, y + 15);
}

TEST(KitRealDialogs, AnOpenDialogKeepsRealClicksFromEveryOtherWindow) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  ASSERT_TRUE(XInitXCGUI(u"f"));
  // The other window is large and the host, shown after it, covers its top-left corner only: the dialogs stand
  // over the host or in the middle of the screen, and the click goes to the other window's far corner.
  HWINDOW other = XC_LoadLayout(W(LayoutPath("other_window.xml")).c_str(), nullptr);
  HWINDOW host = XC_LoadLayout(W(LayoutPath("controls.xml")).c_str(), nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(host, nullptr);
  XEle_RegEventC(XC_GetObjectByID(other, 1), XE_BNCLICK, reinterpret_cast<void*>(OnAddClick));
  XWnd_ShowWindow(other, SW_SHOW);
  XWnd_ShowWindow(host, SW_SHOW);
  XC_WaitMessages(300);
  ASSERT_TRUE(XAuto_WaitIdle(nullptr, 5000));
  const RECT frame = RectOf(other);
  const RECT hostFrame = RectOf(host);
  const std::string farCorner = Point(frame.right - 50, frame.bottom - 50);
  const std::string overHost = Point((hostFrame.left + hostFrame.right) / 2, (hostFrame.top + hostFrame.bottom) / 2);

  struct Case {
    const char* name;
    std::function<void()> open;  // opens the dialog on this thread and returns when it is closed
    std::string where;           // a point inside the open dialog
  };
  const Case cases[] = {
      {"file dialog", [&] { XC_OpenFileDialog(host, W("视频文件|*.mp4").c_str(), u""); }, overHost},
      {"folder browser", [&] { XC_BrowseForFolder(host, W("请选择文件夹").c_str(), FALSE); }, overHost},
      {"owner-less box", [] { XC_SystemMessageBox(W("请稍候").c_str(), W("信息：").c_str(), MB_OK); }, Point(640, 512)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clicks.store(0);
    const int before = XAuto_GetDialogCount();
    const int windowsBefore = VisibleWindows();
    // A helper clicks the other window while this thread waits in the dialog and runs its own kit messages, then
    // closes the dialog with the escape key once a click on it has given it the keyboard. The clicks wait until the
    // dialog is on the screen: one made while it is still being built would reach the other window by right.
    std::thread helper([&] {
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while ((XAuto_GetDialogCount() == before || VisibleWindows() <= windowsBefore) &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      Xdotool("sleep 0.3 mousemove " + farCorner + " sleep 0.1 click 1 sleep 0.3");
      XAuto_WaitIdle(nullptr, 5000);
      Xdotool("mousemove " + c.where + " sleep 0.1 click 1 sleep 0.2 key Escape sleep 0.2");
    });
    c.open();
    helper.join();
    ASSERT_TRUE(XAuto_WaitIdle(nullptr, 5000));
    EXPECT_EQ(clicks.load(), 0);

    // With the dialog gone, the same click reaches the handler.
    Xdotool("mousemove " + farCorner + " sleep 0.1 click 1 sleep 0.2");
    XC_WaitMessages(100);
    ASSERT_TRUE(XAuto_WaitIdle(nullptr, 5000));
    EXPECT_EQ(clicks.load(), 1);
  }
  XAuto_CloseWindow(host);
  XAuto_CloseWindow(other);
}

// The programs' texts are Chinese, and so are the dialogs' and boxes' own words whatever the system's locale: Qt's
// Chinese translations for the file dialog's labels, and the kit's own words on every button.
TEST(KitRealDialogs, DialogsAndBoxesSpeakChinese) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  ASSERT_TRUE(XInitXCGUI(u"f"));
  HWINDOW host = XC_LoadLayout(W(LayoutPath("controls.xml")).c_str(), nullptr);
  ASSERT_NE(host, nullptr);
  XWnd_ShowWindow(host, SW_SHOW);
  XC_WaitMessages(300);
  ASSERT_TRUE(XAuto_WaitIdle(nullptr, 5000));
  const RECT hostFrame = RectOf(host);
  const std::string overHost = Point((hostFrame.left + hostFrame.right) / 2, (hostFrame.top + hostFrame.bottom) / 2);

  struct Case {
    const char* name;
    std::function<void()> open;  // opens the dialog on this thread and returns when it is closed
    std::string where;           // a point inside the open dialog, or its title where that is easier to find
    std::string buttons;         // the last words: its buttons
  };
  const Case cases[] = {
      {"file dialog", [&] { XC_OpenFileDialog(host, W("视频文件|*.mp4").c_str(), u""); }, overHost, "打开|取消"},
      {"folder browser", [&] { XC_BrowseForFolder(host, W("请选择文件夹").c_str(), FALSE); }, overHost, "确定|取消"},
      {"question box",
       [] { XC_SystemMessageBox(W("发现新版本，是否更新？").c_str(), W("温馨提示").c_str(), MB_YESNO); },
       "温馨提示", "是|否"},
      {"owned box", [&] { XC_MessageBox(host, W("压缩完成！").c_str(), W("信息").c_str(), XC_MB_OK | XC_MB_CANCEL); },
       "信息", "确定|取消"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = XAuto_GetDialogCount();
    const int windowsBefore = VisibleWindows();
    std::thread helper([&] {
      // The escape key closes the dialog once a click on it has given it the keyboard. A dialog is clicked once it
      // is on the screen; a box on its text, found on the screen by its title.
      const bool atPoint = std::isdigit(static_cast<unsigned char>(c.where[0]));
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while ((XAuto_GetDialogCount() == before || (atPoint && VisibleWindows() <= windowsBefore)) &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      const std::string where = atPoint ? c.where : TextOfBox(c.where);
      Xdotool("sleep 0.3 mousemove " + where + " sleep 0.1 click 1 sleep 0.2 key Escape sleep 0.2");
    });
    c.open();
    helper.join();
    // The next case counts the windows once this dialog has left the screen.
    ASSERT_TRUE(XAuto_WaitIdle(nullptr, 5000));
    for (int i = 0; i < 1500 && VisibleWindows() > windowsBefore; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(XAuto_GetDialogCount(), before + 1);
    char16_t buffer[512] = {};
    XAuto_GetDialogText(before, XAUTO_FIELD_WORDS, buffer, 512);
    const std::string words = A(buffer);
    ASSERT_GE(words.size(), c.buttons.size());
    EXPECT_EQ(words.substr(words.size() - c.buttons.size()), c.buttons) << words;
    // A file dialog's labels come from Qt's translations: "查找范围：", not "Look in:".
    const std::string firstLabel = words.substr(0, words.find('|'));
    EXPECT_TRUE(std::none_of(firstLabel.begin(), firstLabel.end(), [](char ch) { return std::isalpha(ch) != 0; }))
        << words;
  }
  XAuto_CloseWindow(host);
}

TEST(KitRealDialogs, AFunctionMissingOnceTheKitIsUpIsAlsoToldInItsBox) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  // The child binds the kit from the program folder, starts it and then calls a function the kit lacks.
  platform::ProcessStart start;
  start.executable = ZUVOLA_TEST_BIN_DIR "/kit_binding_child";
  start.arguments = {start.executable, "missing"};
  start.workingFolder = ZUVOLA_TEST_BIN_DIR;
  start.captureOutput = true;
  setenv("LD_LIBRARY_PATH", ZUVOLA_DIST_DIR, 1);
  platform::StartedProcess child = platform::StartProcess(start);
  unsetenv("LD_LIBRARY_PATH");
  ASSERT_GT(child.processId, 0);

  // The box shows on the screen; the return key answers it, and only then does the program end. The key's run
  // may report the box's window gone as it closes, so only the search's result counts.
  const std::string box = "xdotool search --sync --onlyvisible --name '^错误$'";
  if (std::system(("timeout 30 " + box).c_str()) != 0) {
    kill(child.processId, SIGKILL);
    FAIL() << "no box";
  }
  std::system((box + " sleep 0.3 windowfocus key Return 2>/dev/null").c_str());
  std::string output;
  char buffer[512];
  ssize_t got;
  while ((got = read(child.outputFd, buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(got));
  close(child.outputFd);
  EXPECT_EQ(platform::WaitForExit(child.processId), 255);
  EXPECT_NE(output.find("XC_NoSuchFunction"), std::string::npos) << output;
  EXPECT_NE(output.find("XCGUI.so"), std::string::npos) << output;
}

}  // namespace
}  // namespace zuvola::kit_test

// Dialogs on an X server (run under xvfb-run): while a file dialog, a folder browser or an owner-less message box is
// open, a real click on another window of the program reaches no handler; once it is closed, the same click does.
// The dialogs and boxes speak Chinese, down to the dates in the file dialog's list, whose columns show whole. Each
// dialog is closed with real keys within seconds, or ended through the kit and the test failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include <signal.h>
#include <unistd.h>

#include "kit_test_support.h"
#include "platform/process.h"
#include "../support/waiting.h"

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
  std::string command =
      "timeout " + std::to_string(testing::kGenerousSeconds) + " xdotool search --sync --onlyvisible --name '^" +
      title + "$' getwindowgeometry --shell";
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

// Waits until the newest dialog is open and on the screen, for as long as only a hang takes.
bool WaitForOpenDialog(int before, int windowsBefore) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(testing::kGenerousSeconds);
  while (XAuto_GetDialogCount() == before || XAuto_GetDialogValue(XAuto_GetDialogCount() - 1, XAUTO_FIELD_OPEN) != 1 ||
         VisibleWindows() <= windowsBefore) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Closes the dialog that the test's thread waits in as a user would: a click on it gives it the keyboard and the
// escape key closes it, again every second until that thread is back from the dialog. When no key has closed it
// after a time that only a hang takes, the kit closes it instead and the result is false, so that the test fails
// instead of waiting until ctest's time-out. With dropFirstKey the first escape is left out on purpose, as a key
// lost on its way.
bool CloseAsAUser(const std::atomic<bool>& returned, const std::function<std::string()>& where, bool dropFirstKey) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(testing::kGenerousSeconds);
  for (int attempt = 0; !returned.load(); ++attempt) {
    if (std::chrono::steady_clock::now() > deadline) {
      XAuto_CloseDialogs();
      return false;
    }
    const std::string key = attempt == 0 && dropFirstKey ? "" : " key Escape";
    std::system(("xdotool mousemove " + where() + " sleep 0.1 click 1 sleep 0.2" + key + " 2>/dev/null").c_str());
    for (int i = 0; i < 50 && !returned.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The point in the middle of the window on the screen.
std::string MiddleOf(HWINDOW window) {
  const RECT frame = RectOf(window);
  return Point((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
}

// Loads and shows the window that the dialogs are opened over and waits until it is on the screen; nullptr when it
// cannot be shown.
HWINDOW ShowHost() {
  HWINDOW host = XC_LoadLayout(W(LayoutPath("controls.xml")).c_str(), nullptr);
  if (host == nullptr) return nullptr;
  XWnd_ShowWindow(host, SW_SHOW);
  XC_WaitMessages(300);
  return XAuto_WaitIdle(nullptr, testing::kGenerousMilliseconds) ? host : nullptr;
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
  ASSERT_TRUE(XAuto_WaitIdle(nullptr, testing::kGenerousMilliseconds));
  const RECT frame = RectOf(other);
  const std::string farCorner = Point(frame.right - 50, frame.bottom - 50);
  const std::string overHost = MiddleOf(host);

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
    std::atomic<bool> returned{false};
    bool closed = false;
    std::thread helper([&] {
      WaitForOpenDialog(before, windowsBefore);
      std::system(("xdotool sleep 0.3 mousemove " + farCorner + " sleep 0.1 click 1 sleep 0.3").c_str());
      XAuto_WaitIdle(nullptr, testing::kGenerousMilliseconds);
      closed = CloseAsAUser(returned, [&] { return c.where; }, &c == &cases[0]);
    });
    c.open();
    returned.store(true);
    helper.join();
    EXPECT_TRUE(closed) << "the escape key did not close it";
    ASSERT_TRUE(XAuto_WaitIdle(nullptr, testing::kGenerousMilliseconds));
    EXPECT_EQ(clicks.load(), 0);

    // With the dialog gone, the same click reaches the handler, once the X server and the kit have passed it on.
    Xdotool("mousemove " + farCorner + " sleep 0.1 click 1 sleep 0.2");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(testing::kGenerousSeconds);
    while (clicks.load() == 0 && std::chrono::steady_clock::now() < deadline) XC_WaitMessages(20);
    ASSERT_TRUE(XAuto_WaitIdle(nullptr, testing::kGenerousMilliseconds));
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
  HWINDOW host = ShowHost();
  ASSERT_NE(host, nullptr);
  const std::string overHost = MiddleOf(host);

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
    std::atomic<bool> returned{false};
    bool closed = false;
    std::thread helper([&] {
      // A dialog is clicked where it stands; a box on its text, found on the screen by its title.
      const bool atPoint = std::isdigit(static_cast<unsigned char>(c.where[0]));
      WaitForOpenDialog(before, windowsBefore);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      closed = CloseAsAUser(returned, [&] { return atPoint ? c.where : TextOfBox(c.where); }, false);
    });
    c.open();
    returned.store(true);
    helper.join();
    EXPECT_TRUE(closed) << "the escape key did not close it";
    // The next case counts the windows once this dialog has left the screen.
    ASSERT_TRUE(XAuto_WaitIdle(nullptr, testing::kGenerousMilliseconds));
    testing::WaitUntil([&] { return VisibleWindows() <= windowsBefore; });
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

// The file dialog's list writes its dates in Chinese form, year first, like its other words, and at the size it
// opens its size, type and date columns show their texts whole.
TEST(KitRealDialogs, TheFileDialogWritesItsDatesInChineseAndShowsItsColumnsWhole) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  ASSERT_TRUE(XInitXCGUI(u"f"));
  const std::filesystem::path folder = TempPath("视频 文件夹");
  std::filesystem::create_directories(folder);
  const std::pair<const char*, std::size_t> files[] = {{"旅行记录.mp4", 299520}, {"会议录像 第二部分.mp4", 157286400}};
  for (const auto& [name, size] : files) {
    std::FILE* file = std::fopen((folder / name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    std::filesystem::resize_file(folder / name, size);
  }
  HWINDOW host = ShowHost();
  ASSERT_NE(host, nullptr);
  const std::string overHost = MiddleOf(host);
  const int before = XAuto_GetDialogCount();
  const int windowsBefore = VisibleWindows();

  std::atomic<bool> returned{false};
  bool closed = false;
  std::string list;
  int cutColumns = -2;
  std::thread helper([&] {
    WaitForOpenDialog(before, windowsBefore);
    // The dialog reads the folder in the background: wait until both files are listed with their sizes and dates.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(testing::kGenerousSeconds);
    for (;;) {
      char16_t buffer[2048] = {};
      XAuto_GetDialogText(before, XAUTO_FIELD_FILE_LIST, buffer, 2048);
      list = A(buffer);
      const bool complete = std::count(list.begin(), list.end(), '\n') == 1 &&
                            list.find("||") == std::string::npos && list.back() != '|';
      if (complete || std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XAuto_WaitIdle(nullptr, testing::kGenerousMilliseconds);
    // The columns take their widths from the listed texts once the dialog has laid them out, which a busy machine
    // may do late.
    testing::WaitUntil([&] { return (cutColumns = XAuto_GetDialogValue(before, XAUTO_FIELD_CUT_COLUMNS)) == 0; });
    std::system(("import -window root '" + std::string(ZUVOLA_TEST_BIN_DIR) + "/kit_file_dialog.png'").c_str());
    closed = CloseAsAUser(returned, [&] { return overHost; }, false);
  });
  XC_OpenFileDialog(host, W("视频文件|*.mp4").c_str(), W((folder / "旅行记录.mp4").string()).c_str());
  returned.store(true);
  helper.join();
  EXPECT_TRUE(closed) << "the escape key did not close it";
  XAuto_CloseWindow(host);

  // Each file as "name|size|type|date".
  int rows = 0;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find('\n', start);
    const std::string row = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? list.size() : end + 1;
    ++rows;
    const std::string date = row.substr(row.rfind('|') + 1);
    int year = 0, month = 0, day = 0;
    EXPECT_EQ(std::sscanf(date.c_str(), "%4d/%d/%d", &year, &month, &day), 3) << row;
    EXPECT_GE(year, 2024) << row;
    EXPECT_TRUE(std::none_of(date.begin(), date.end(), [](char ch) { return std::isalpha(ch) != 0; })) << row;
  }
  EXPECT_EQ(rows, 2) << list;
  EXPECT_EQ(cutColumns, 0) << list;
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

  // The box shows on the screen; the return key answers it, and only then does the program end. The key is given
  // again every second until the program has ended (its first one is left out on purpose, as a key lost on its
  // way); after a time that only a hang takes the program is ended and the test fails. The key's run may report the
  // box's window gone as it closes, so only the search's result counts.
  const std::string box = "xdotool search --onlyvisible --name '^错误$'";
  if (std::system(("timeout " + std::to_string(testing::kGenerousSeconds) +
                   " xdotool search --sync --onlyvisible --name '^错误$' >/dev/null").c_str()) != 0) {
    kill(child.processId, SIGKILL);
    platform::WaitForExit(child.processId);
    FAIL() << "no box";
  }
  std::string output;
  int exitCode = -1;
  bool ended = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(testing::kGenerousSeconds);
  for (int attempt = 0; !ended && std::chrono::steady_clock::now() < deadline; ++attempt) {
    if (attempt > 0) std::system((box + " sleep 0.3 windowfocus key Return >/dev/null 2>&1").c_str());
    for (int i = 0; i < 50 && !(ended = platform::TryReap(child.processId, exitCode)); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  if (!ended) {
    kill(child.processId, SIGKILL);
    platform::WaitForExit(child.processId);
  }
  char buffer[512];
  ssize_t got;
  while ((got = read(child.outputFd, buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(got));
  close(child.outputFd);
  ASSERT_TRUE(ended) << "the return key did not answer the box";
  EXPECT_EQ(exitCode, 255);
  EXPECT_NE(output.find("XC_NoSuchFunction"), std::string::npos) << output;
  EXPECT_NE(output.find("XCGUI.so"), std::string::npos) << output;
}

}  // namespace
}  // namespace zuvola::kit_test

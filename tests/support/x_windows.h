// Finding the programs' windows on the X server that an end-to-end test runs under (xvfb-run), with the usual
// command-line tools, and the window manager a test may run them under.
#pragma once

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/process.h"
#include "waiting.h"

namespace zuvola::x_test {

// What the command writes to its standard output.
inline std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    pclose(pipe);
  }
  return text;
}

// The X window id of the visible window with exactly that title, waiting up to the given seconds; "" if none.
inline std::string WaitForVisibleWindow(const std::string& title, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string found = Output("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null");
    if (!found.empty()) return found.substr(0, found.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return "";
}

// True while the window with that X id is mapped and viewable.
inline bool WindowIsViewable(const std::string& window) {
  return Output("xwininfo -id " + window + " 2>/dev/null").find("IsViewable") != std::string::npos;
}

// Answers a box of another program with a key as a user would: gives the window the keyboard (there may be no window
// manager to do it) and presses the key, again about once a second until the box has gone, so that a key that is lost
// (sent before the box takes keys, or dropped) cannot leave the test waiting on a box that stays. False when the box
// is still there after the given seconds, a time that only a hang takes. skipFirstKey leaves the first press out, as
// a lost key would.
inline bool AnswerWindowWithKey(const std::string& window, const std::string& key,
                                int seconds = testing::kGenerousSeconds,
                                bool skipFirstKey = false) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (bool first = true; WindowIsViewable(window); first = false) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!(first && skipFirstKey)) Output("xdotool windowfocus --sync " + window + " key " + key + " 2>/dev/null");
    for (int wait = 0; wait < 10 && WindowIsViewable(window); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  return true;
}

// The window manager that ZUVOLA_TEST_WINDOW_MANAGER names (openbox), started on the test's X server and ended with
// the test; none when the variable is empty or unset.
class WindowManager {
 public:
  WindowManager() {
    const char* name = std::getenv("ZUVOLA_TEST_WINDOW_MANAGER");
    if (name == nullptr || *name == '\0') return;
    platform::ProcessStart start;
    start.executable = "/usr/bin/" + std::string(name);
    start.arguments = {start.executable, "--sm-disable"};
    process_ = platform::StartProcess(start).processId;
    // It runs once the root window names the manager's check window.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(testing::kGenerousSeconds);
    while (!Running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~WindowManager() {
    if (process_ > 0) {
      kill(process_, SIGTERM);
      platform::WaitForExit(process_);
    }
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool Wanted() const { return process_ != 0; }
  static bool Running() {
    return Output("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") != std::string::npos;
  }

 private:
  int process_ = 0;
};

}  // namespace zuvola::x_test

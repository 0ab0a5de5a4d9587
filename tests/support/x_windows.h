// Finding the programs' windows on the X server that an end-to-end test runs under (xvfb-run), with the usual
// command-line tools.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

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

}  // namespace zuvola::x_test

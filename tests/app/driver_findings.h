// What the driver programs share: they report their findings on standard output as "key=value" lines, "done" last,
// and wait for what the program under test does by polling a condition up to a deadline.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace zuvola::driver {

inline void Report(const std::string& key, const std::string& value) {
  std::printf("%s=%s\n", key.c_str(), value.c_str());
  std::fflush(stdout);
}

inline void Finish() {
  std::printf("done\n");
  std::fflush(stdout);
}

// True as soon as condition holds, false when it still does not after the given milliseconds.
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

}  // namespace zuvola::driver

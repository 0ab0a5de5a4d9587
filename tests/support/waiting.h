// Waiting in a test for what the program under test does. A test waits for the condition it means, never for a
// time: a machine kept busy by other work may take many times longer than an idle one for any step, and a sanitizer
// build longer still. The time-out below is therefore no measure of speed; it only ends a test that hangs, well
// before ctest's own time-out ends the whole program.
#pragma once

#include <chrono>
#include <thread>

namespace zuvola::testing {

inline constexpr int kGenerousSeconds = 120;
inline constexpr int kGenerousMilliseconds = kGenerousSeconds * 1000;

// Looks for condition every few milliseconds until it holds (true) or the time-out has passed (false).
template <typename Condition>
bool WaitUntil(Condition condition, int seconds = kGenerousSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace zuvola::testing

// When a program did something, as far as a test that polls for it can tell. A poll sees a change late by however
// long the machine kept the poller from running, so a single clock reading after the first look that finds the
// change says little under load. The last look that did not find it and the first that did bracket the moment
// instead: the change came after the one and before the other, however late either look was.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace zuvola::testing {

struct Sighting {
  bool seen = false;
  std::chrono::steady_clock::time_point notBefore;  // the start of the last look that did not find it
  std::chrono::steady_clock::time_point byThen;     // the end of the first look that found it
};

// Looks for condition every 10 ms for up to the given milliseconds. absentAt is a moment at which the condition is
// known not to hold yet (for a window, a time before the program started), which bounds the change from below when
// the first look already finds it.
inline Sighting WatchFor(const std::function<bool()>& condition, int milliseconds,
                         std::chrono::steady_clock::time_point absentAt) {
  using Clock = std::chrono::steady_clock;
  Sighting sighting;
  sighting.notBefore = absentAt;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    const auto lookStarted = Clock::now();
    if (condition()) {
      sighting.seen = true;
      sighting.byThen = Clock::now();
      return sighting;
    }
    sighting.notBefore = lookStarted;
    if (lookStarted > deadline) return sighting;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The shortest and the longest time from one sighted change to a later one that the looks allow.
inline long long ShortestMillisecondsBetween(const Sighting& first, const Sighting& second) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(second.notBefore - first.byThen).count();
}
inline long long LongestMillisecondsBetween(const Sighting& first, const Sighting& second) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(second.byThen - first.notBefore).count();
}

}  // namespace zuvola::testing

// The splash's time and two pauses inside the welcome window's build. The program keeps the values given here; a
// test of the start sets others before the program's entry runs, to go through many starts quickly and to make the
// splash's waiter come before the welcome window exists, or before its build has hidden it.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace zuvola::detail {

inline std::atomic<int> SplashMilliseconds{10000};
inline std::atomic<int> WelcomePauseBeforeLoadMilliseconds{0};
inline std::atomic<int> WelcomePauseBeforeHideMilliseconds{0};

inline void PauseFor(const std::atomic<int>& milliseconds) {
  if (int pause = milliseconds.load(); pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
}

}  // namespace zuvola::detail

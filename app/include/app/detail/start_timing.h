// The splash's time, two pauses inside the welcome window's build and one inside the main window's. The program keeps the values given here; a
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
// A pause in the main window's build, after its layout is loaded and before its handlers are registered: a test
// makes the welcome window's add come while the main window is still being built.
inline std::atomic<int> MainBuildPauseMilliseconds{0};

inline void PauseFor(const std::atomic<int>& milliseconds) {
  if (int pause = milliseconds.load(); pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
}

}  // namespace zuvola::detail

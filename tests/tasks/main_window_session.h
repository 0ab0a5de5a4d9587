// The kit's session with Zuvola's real main window, for tests and benchmarks that run outside the program folder.
//
// A thread of its own plays the program's start-up thread: it initialises the kit, loads the resource pack and runs
// BuildMainWindow, whose loop lasts until the session ends. The kit library is loaded from the program folder by its
// full path first, so that the binder's later open by name finds it; windows draw offscreen unless the environment
// says otherwise. Ending the session on the start-up thread releases every window without its destroy handlers
// (which would end the process).
#pragma once

#include <thread>

namespace zuvola {

class MainWindowSession {
 public:
  MainWindowSession();
  ~MainWindowSession();
  MainWindowSession(const MainWindowSession&) = delete;
  MainWindowSession& operator=(const MainWindowSession&) = delete;

  // False when the kit library could not be loaded or the window did not come up.
  bool Ready() const;

 private:
  bool kitLoaded_ = false;
  std::thread thread_;
};

}  // namespace zuvola

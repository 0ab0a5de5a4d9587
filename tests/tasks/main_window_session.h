// The kit's session with Zuvola's real main window, for tests and benchmarks that run outside the program folder.
//
// A thread of its own plays the program's start-up thread: it initialises the kit, loads the resource pack and runs
// BuildMainWindow, whose loop lasts until the session ends. The kit library is loaded from the program folder by its
// full path first, so that the binder's later open by name finds it; windows draw offscreen unless the environment
// says otherwise. Ending the session on the start-up thread releases every window without its destroy handlers
// (which would end the process).
#pragma once

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/main_window.h"
#include "common/shell_globals.h"
#include "common/wide_text.h"
#include "platform/paths.h"
#include "xcgui.h"

namespace zuvola {

class MainWindowSession {
 public:
  MainWindowSession() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    kitLoaded_ = dlopen(ZUVOLA_DIST_DIR "/XCGUI.so", RTLD_NOW | RTLD_LOCAL) != nullptr;
    if (!kitLoaded_) return;
    MainWindow = nullptr;
    thread_ = std::thread([] {
      XInitXCGUI(AnsiToWide("f").c_str());
      XC_LoadResource(AnsiToWide(platform::ProgramFile("/资源文件/resource.res")).c_str());
      BuildMainWindow();
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (MainWindow.load() == nullptr && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A call onto the start-up thread runs only once that thread dispatches its messages, which it first does in
    // the main window's loop: then every handler is registered.
    if (MainWindow.load() != nullptr) XC_CallUiThread([](intptr_t) -> intptr_t { return 0; }, 0);
  }

  ~MainWindowSession() {
    XC_CallUiThread([](intptr_t) -> intptr_t {
      XExitXCGUI();
      return 0;
    }, 0);
    if (thread_.joinable()) thread_.join();
    MainWindow = nullptr;
  }

  MainWindowSession(const MainWindowSession&) = delete;
  MainWindowSession& operator=(const MainWindowSession&) = delete;

  // False when the kit library could not be loaded or the window did not come up.
  bool Ready() const { return kitLoaded_ && MainWindow.load() != nullptr; }

 private:
  bool kitLoaded_ = false;
  std::thread thread_;
};

}  // namespace zuvola

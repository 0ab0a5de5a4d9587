#include "main_window_session.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>

#include "app/main_window.h"
#include "common/shell_globals.h"
#include "common/wide_text.h"
#include "platform/paths.h"
#include "xcgui.h"
#include "../support/waiting.h"

namespace zuvola {

MainWindowSession::MainWindowSession() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  kitLoaded_ = dlopen(ZUVOLA_DIST_DIR "/XCGUI.so", RTLD_NOW | RTLD_LOCAL) != nullptr;
  if (!kitLoaded_) return;
  MainWindow = nullptr;
  thread_ = std::thread([] {
    XInitXCGUI(AnsiToWide("f").c_str());
    XC_LoadResource(AnsiToWide(platform::ProgramFile("/资源文件/resource.res")).c_str());
    BuildMainWindow();
  });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(testing::kGenerousSeconds);
  while (MainWindow.load() == nullptr && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // A call onto the start-up thread runs only once that thread dispatches its messages, which it first does in the
  // main window's loop: then every handler is registered.
  if (MainWindow.load() != nullptr) XC_CallUiThread([](intptr_t) -> intptr_t { return 0; }, 0);
}

MainWindowSession::~MainWindowSession() {
  if (kitLoaded_) {
    XC_CallUiThread([](intptr_t) -> intptr_t {
      XExitXCGUI();
      return 0;
    }, 0);
  }
  if (thread_.joinable()) thread_.join();
  MainWindow = nullptr;
}

bool MainWindowSession::Ready() const { return kitLoaded_ && MainWindow.load() != nullptr; }

}  // namespace zuvola

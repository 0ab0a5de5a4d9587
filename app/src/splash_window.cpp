/*
 * Builds and runs the splash window on its own thread and starts a one-shot waiter that hands over
 * to the welcome window. RunSplashWindow loads the layout, gives the logo button its looping
 * animation frames and registers OnSplashDisplayed for the end of each paint. The first such event
 * starts CloseSplashLater on a detached thread, which waits out the splash time, hides the splash
 * and asks for the welcome window.
 */
#include <atomic>
#include <string>
#include <thread>

#include "app/detail/start_timing.h"
#include "app/splash_welcome.h"
#include "common/message_pump.h"
#include "common/shell_globals.h"
#include "common/wide_text.h"
#include "platform/paths.h"

namespace zuvola {

namespace {

constexpr int kSplashLogoButton = 94;
constexpr int kLogoFrameCount = 130;
// With 130 frames at 80 ms each, one loop of the logo lasts 10400 ms.
constexpr unsigned kLogoFrameMilliseconds = 80;

// The waiter starts at the splash's first paint only; the animation repaints the splash many times after that.
std::atomic<bool> splashWaiterStarted{false};

}  // namespace

void RunSplashWindow() {
  SplashWindow = XC_LoadLayout(AnsiToWide(platform::ProgramFile("/布局文件/logo.xml")).c_str(), nullptr);
  HELE logo = XC_GetObjectByID(SplashWindow, kSplashLogoButton);
  for (int frame = 1; frame <= kLogoFrameCount; ++frame) {
    std::string file = platform::ProgramFile("/资源文件/logo/logo (" + std::to_string(frame) + ").png");
    XBtn_AddAnimationFrame(logo, XImage_LoadFile(AnsiToWide(file).c_str(), TRUE), kLogoFrameMilliseconds);
  }
  XBtn_EnableAnimation(logo, TRUE, TRUE);
  XWnd_RegEventC(SplashWindow, XWM_WINDPROC_PAINT_END, reinterpret_cast<void*>(OnSplashDisplayedAdapter));
  XWnd_AdjustLayout(SplashWindow);
  XWnd_ShowWindow(SplashWindow, SW_SHOW);
  XRunXCGUI();
  XExitXCGUI();
}

int OnSplashDisplayed(BOOL*) {
  // exchange returns the previous value, so only the first paint starts a waiter and later
  // repaints do nothing.
  if (!splashWaiterStarted.exchange(true)) std::thread(CloseSplashLater).detach();
  return 0;
}

int OnSplashDisplayedAdapter(BOOL* handled) { return OnSplashDisplayed(handled); }

void CloseSplashLater() {
  // The splash time is read once, when the wait begins.
  WaitPumpingMessages(detail::SplashMilliseconds.load(), 0);
  XWnd_ShowWindow(SplashWindow, SW_HIDE);
  ShowWelcomeWindowWhenBuilt();
}

}  // namespace zuvola

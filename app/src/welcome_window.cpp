#include <mutex>

#include "app/detail/start_timing.h"
#include "app/shutdown.h"
#include "app/splash_welcome.h"
#include "app/window_buttons.h"
#include "common/shell_globals.h"
#include "common/wide_text.h"
#include "platform/paths.h"
#include "resources/welcome_picture.h"
#include "tasks/welcome_add_file.h"

namespace zuvola {

namespace {

constexpr int kWelcomePicture = 67;
constexpr int kWelcomeNoteText = 88;
constexpr int kWelcomeAddFileButton = 66;

// The splash's waiter and the welcome window's own thread run in no fixed order: the splash time may end before
// the window exists, or before its build has hidden it, and a show at that moment would be lost or undone. So the
// waiter's show is kept until the build is done, and whichever of the two comes second shows the window, once.
std::mutex welcomeShowMutex;
bool welcomeBuilt = false;
bool welcomeShowAsked = false;

}  // namespace

void ShowWelcomeWindowWhenBuilt() {
  {
    std::lock_guard lock(welcomeShowMutex);
    welcomeShowAsked = true;
    if (!welcomeBuilt) return;
  }
  XWnd_ShowWindow(WelcomeWindow, SW_SHOW);
}

void RunWelcomeWindow() {
  detail::PauseFor(detail::WelcomePauseBeforeLoadMilliseconds);
  HWINDOW window = XC_LoadLayout(AnsiToWide(platform::ProgramFile("/布局文件/wecome.xml")).c_str(), nullptr);
  WelcomeWindow = window;
  XShapeText_SetText(XC_GetObjectByID(window, kWelcomeNoteText), AnsiToWide("").c_str());
  XWnd_SetMinimumSize(window, 1200, 700);
  for (int button : {1, 2, 4}) SkinWindowButton(window, button);

  WelcomePictureBackground = XEle_GetBkManager(XC_GetObjectByID(window, kWelcomePicture));
  auto picture = WelcomePicturePng();
  XBkM_AddImage(WelcomePictureBackground, XC_STATE_ENABLE,
                XImage_LoadMemory(picture.data(), static_cast<int>(picture.size()), TRUE));

  XEle_RegEventC(XC_GetObjectByID(window, kWelcomePicture), XE_PAINT,
                 reinterpret_cast<void*>(OnWelcomePicturePaintAdapter));
  XEle_RegEventC(XC_GetObjectByID(window, kWelcomeAddFileButton), XE_BNCLICK,
                 reinterpret_cast<void*>(OnWelcomeAddFileClickAdapter));
  XWnd_RegEventC(window, WM_DESTROY, reinterpret_cast<void*>(OnWindowDestroyAdapter));
  XWnd_AdjustLayout(window);
  detail::PauseFor(detail::WelcomePauseBeforeHideMilliseconds);
  XWnd_ShowWindow(window, SW_HIDE);
  XWnd_SetTransparentAlpha(window, 255);
  bool showNow = false;
  {
    std::lock_guard lock(welcomeShowMutex);
    welcomeBuilt = true;
    showNow = welcomeShowAsked;
  }
  if (showNow) XWnd_ShowWindow(window, SW_SHOW);  // the splash time ended while the window was being built
  XRunXCGUI();
  XExitXCGUI();
}

int OnWelcomePicturePaint(HDRAW draw, BOOL* handled) {
  RECT area{};
  XEle_GetClientRect(XC_GetObjectByID(WelcomeWindow, kWelcomePicture), &area);
  XBkM_Draw(WelcomePictureBackground, XC_STATE_ENABLE, draw, &area);
  *handled = TRUE;
  return 0;
}

int OnWelcomePicturePaintAdapter(HDRAW draw, BOOL* handled) { return OnWelcomePicturePaint(draw, handled); }

}  // namespace zuvola

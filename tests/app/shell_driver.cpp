// Runs Zuvola's shell exactly as the program does (ProgramEntry on the first thread) while a second thread drives
// and reads its windows through the kit's automation, as a user would. The scenario is the first argument; the
// findings go to standard output as "key=value" lines, "done" last. Tests copy this program into a program folder
// of their own and start it there.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/detail/start_timing.h"
#include "app/program_entry.h"
#include "common/shell_globals.h"
#include "common/wide_text.h"
#include "platform/paths.h"
#include "resources/welcome_picture.h"
#include "tasks/task_state.h"
#include "xcgui.h"
#include "xcgui_automation.h"

#include "../support/sighting.h"
#include "../support/waiting.h"

namespace zuvola {
namespace {

using Clock = std::chrono::steady_clock;

void Report(const std::string& key, const std::string& value) {
  std::printf("%s=%s\n", key.c_str(), value.c_str());
  std::fflush(stdout);
}
void Report(const std::string& key, long long value) { Report(key, std::to_string(value)); }

void Finish() {
  std::printf("done\n");
  std::fflush(stdout);
}

bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
  auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (Clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

HWINDOW FindWindowNamed(const char16_t* name) { return XAuto_FindWindow(name); }

// Closes the open dialog with that index as a user would: a click on it at the point given and the escape key,
// again every second while it is open (the first escape is left out on purpose, as a key lost on its way). When no
// key has closed it after a time that only a hang takes, the kit closes it instead, and the result is false.
bool CloseDialogAsAUser(int index, const std::string& point) {
  auto deadline = Clock::now() + std::chrono::seconds(testing::kGenerousSeconds);
  for (int attempt = 0; XAuto_GetDialogValue(index, XAUTO_FIELD_OPEN) == 1; ++attempt) {
    if (Clock::now() > deadline) {
      XAuto_CloseDialogs();
      return false;
    }
    const std::string key = attempt == 0 ? "" : " key Escape";
    std::system(("xdotool mousemove " + point + " sleep 0.1 click 1 sleep 0.2" + key + " 2>/dev/null").c_str());
    WaitFor([&] { return XAuto_GetDialogValue(index, XAUTO_FIELD_OPEN) != 1; }, 1000);
  }
  return true;
}

HWINDOW WaitForWindow(const char16_t* name) {
  HWINDOW window = nullptr;
  WaitFor([&] { return (window = FindWindowNamed(name)) != nullptr; }, testing::kGenerousMilliseconds);
  return window;
}

std::string ElementText(HXCGUI object) {
  char16_t buffer[256] = {};
  XAuto_GetText(object, buffer, 256);
  return WideToAnsi(buffer);
}

// The main window is built, its handlers in place: a call onto the start-up thread runs only once that thread
// dispatches kit messages, which it first does in the main window's loop.
HWINDOW ReadyMainWindow() {
  HWINDOW window = WaitForWindow(u"main.xml");
  XC_CallUiThread([](intptr_t) -> intptr_t { return 0; }, 0);
  XAuto_WaitIdle(window, testing::kGenerousMilliseconds);
  return window;
}

std::string PagesShown(HWINDOW window) {
  std::string shown;
  for (int page = 6; page <= 11; ++page) {
    if (XAuto_IsVisible(XAuto_FindElement(window, page))) shown += std::to_string(page) + " ";
  }
  return shown;
}

// Start-up with an up-to-date version: the windows and their first state. Ends by closing the main window.
void StartupScenario() {
  HWINDOW main = ReadyMainWindow();
  Report("main_found", main != nullptr);
  Report("main_visible", XAuto_IsVisible(main));
  Report("work_state", WorkState.Get());
  Report("page_name", PageState.pageName.Get());
  Report("same_folder_checked", XAuto_IsChecked(XAuto_FindElement(main, 31)));
  Report("splash_found", WaitForWindow(u"logo.xml") != nullptr);
  Report("welcome_found", WaitForWindow(u"wecome.xml") != nullptr);
  Report("welcome_visible", XAuto_IsVisible(FindWindowNamed(u"wecome.xml")));
  // Shown as the welcome window's add-file button would show it: still no page until one is chosen.
  XWnd_ShowWindow(main, SW_SHOW);
  XAuto_WaitIdle(main, testing::kGenerousMilliseconds);
  Report("pages_shown", PagesShown(main));
  Report("list_counts", std::to_string(VideoTaskList.Count() + ImageTaskList.Count() + PdfTaskList.Count()));

  // The combo boxes' first selections, as "id:index:text" in the order they are filled.
  std::string combos;
  for (int id : {26, 19, 22, 23, 24, 25}) {
    HELE combo = XAuto_FindElement(main, id);
    int selected = XAuto_GetComboSelection(combo);
    char16_t text[64] = {};
    XAuto_GetComboItemText(combo, selected, text, 64);
    combos += std::to_string(id) + ":" + std::to_string(selected) + ":" + WideToAnsi(text) + " ";
  }
  Report("combos", combos);

  // Each list adapter already has the twelve columns, in their order.
  const char16_t* columns[] = {u"title", u"check", u"insize", u"inpx", u"outsize", u"outpx",
                               u"zip",   u"state", u"ID",     u"pos",  u"index",   u"isselect"};
  bool columnsInOrder = true;
  for (HXCGUI adapter : {VideoListAdapter.load(), ImageListAdapter.load(), PdfListAdapter.load()}) {
    for (int index = 0; index < 12; ++index) columnsInOrder &= XAdTree_AddColumn(adapter, columns[index]) == index;
  }
  Report("list_columns_in_order", columnsInOrder);

  // The navigation as the user chooses its items, one after the other.
  HELE navigation = XAuto_FindElement(main, 5);
  int rows[16] = {};
  Report("navigation_rows", XAuto_GetTreeRowsOnScreen(navigation, rows, 16));
  std::string steps;
  for (int item : {4, 6, 1, 2, 3, 5, 6}) {
    XAuto_SelectTreeItem(navigation, item);
    XAuto_WaitIdle(main, testing::kGenerousMilliseconds);
    steps += std::to_string(item) + ":" + PageState.pageName.Get() + ":" + PagesShown(main) + "| ";
  }
  Report("navigation", steps);
  Finish();
  XAuto_CloseWindow(main);
}

// The splash's time, then the welcome window and its picture. Ends by the welcome window's close button.
// The time between the two windows is reported as the shortest and the longest that the driver's looks allow, so
// that a driver held up by a busy machine widens the range instead of moving it.
void WelcomeScenario(const std::string& picturePath, Clock::time_point programStarted) {
  HWINDOW splash = nullptr;
  testing::Sighting splashShown = testing::WatchFor(
      [&] { return (splash = FindWindowNamed(u"logo.xml")) != nullptr && XAuto_IsVisible(splash); },
      testing::kGenerousMilliseconds, programStarted);
  HWINDOW welcome = nullptr;
  testing::Sighting welcomeShown = testing::WatchFor(
      [&] { return (welcome = FindWindowNamed(u"wecome.xml")) != nullptr && XAuto_IsVisible(welcome); },
      testing::kGenerousMilliseconds, programStarted);
  Report("splash_frames", XAuto_GetAnimationFrameCount(XAuto_FindElement(splash, 94)));
  const bool bothSeen = splashShown.seen && welcomeShown.seen;
  Report("welcome_after_ms_at_least", bothSeen ? testing::ShortestMillisecondsBetween(splashShown, welcomeShown) : 0);
  Report("welcome_after_ms_at_most", bothSeen ? testing::LongestMillisecondsBetween(splashShown, welcomeShown) : 0);
  Report("splash_visible_after", XAuto_IsVisible(splash));
  Report("note_text", "[" + ElementText(XAuto_FindElement(welcome, 88)) + "]");

  // The picture covers element 67 edge to edge: compare points of the saved window with the carried picture.
  XAuto_WaitIdle(welcome, testing::kGenerousMilliseconds);
  XAuto_SaveWindowPng(welcome, AnsiToWide(picturePath).c_str());
  int width = 0, height = 0, channels = 0, pictureWidth = 0, pictureHeight = 0;
  unsigned char* shot = stbi_load(picturePath.c_str(), &width, &height, &channels, 3);
  auto png = WelcomePicturePng();
  unsigned char* picture = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &pictureWidth,
                                                 &pictureHeight, &channels, 3);
  RECT area{};
  XAuto_GetRect(XAuto_FindElement(welcome, 67), &area);
  int mismatches = 0;
  const double points[][2] = {{0.01, 0.99}, {0.99, 0.99}, {0.5, 0.3}, {0.75, 0.5}, {0.3, 0.95}, {0.6, 0.02}};
  for (const auto& point : points) {
    int x = area.left + static_cast<int>(point[0] * (area.right - area.left));
    int y = area.top + static_cast<int>(point[1] * (area.bottom - area.top));
    int px = static_cast<int>(point[0] * pictureWidth);
    int py = static_cast<int>(point[1] * pictureHeight);
    for (int c = 0; c < 3 && shot != nullptr && picture != nullptr; ++c) {
      int a = shot[(y * width + x) * 3 + c];
      int b = picture[(py * pictureWidth + px) * 3 + c];
      if (std::abs(a - b) > 40) {
        ++mismatches;
        break;
      }
    }
  }
  stbi_image_free(shot);
  stbi_image_free(picture);
  Report("picture_read", shot != nullptr && picture != nullptr);
  Report("picture_mismatches", mismatches);
  Finish();
  XAuto_Click(XAuto_FindElement(welcome, 4));
}

// An outdated version that may not run: the message, then no window at all. The process stays alive.
void RefusedScenario() {
  WaitFor([] { return XAuto_GetDialogCount() > 0; }, testing::kGenerousMilliseconds);
  char16_t buffer[256] = {};
  XAuto_GetDialogText(0, XAUTO_FIELD_TEXT, buffer, 256);
  Report("message", WideToAnsi(buffer));
  XAuto_GetDialogText(0, XAUTO_FIELD_CAPTION, buffer, 256);
  Report("caption", WideToAnsi(buffer));
  Report("message_kind", XAuto_GetDialogValue(0, XAUTO_FIELD_KIND));
  Report("message_flags", XAuto_GetDialogValue(0, XAUTO_FIELD_FLAGS));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  bool anyWindow = FindWindowNamed(u"logo.xml") || FindWindowNamed(u"wecome.xml") || FindWindowNamed(u"main.xml");
  Report("any_window", anyWindow);
  Finish();
}

// An outdated version that may still run: the windows come up as usual. Ends by closing the main window.
void OutdatedAllowedScenario() {
  HWINDOW splash = WaitForWindow(u"logo.xml");
  Report("splash_visible", WaitFor([&] { return XAuto_IsVisible(splash); }, testing::kGenerousMilliseconds));
  HWINDOW main = ReadyMainWindow();
  Finish();
  XAuto_CloseWindow(main);
}

// The main window made visible as the welcome window's add-file button would, with the video page chosen, saved as
// a picture; then a few rows in the video list and its options panel open, saved as a second picture.
void MainWindowPictureScenario(const std::string& picturePath) {
  HWINDOW main = ReadyMainWindow();
  XWnd_ShowWindow(main, SW_SHOW);
  XAuto_SelectTreeItem(XAuto_FindElement(main, 5), 1);
  XAuto_WaitIdle(main, testing::kGenerousMilliseconds);
  Report("saved", XAuto_SaveWindowPng(main, AnsiToWide(picturePath).c_str()));
  RECT navigation{};
  XAuto_GetRect(XAuto_FindElement(main, 5), &navigation);
  Report("navigation_rect", std::to_string(navigation.left) + "," + std::to_string(navigation.top) + "," +
                                std::to_string(navigation.right) + "," + std::to_string(navigation.bottom));

  XEle_ShowEle(XAuto_FindElement(main, 35), FALSE);
  XEle_ShowEle(XAuto_FindElement(main, 36), TRUE);
  XEle_SetLayoutWidth(XAuto_FindElement(main, 14), XC_LAYOUT_SIZE_FIXED, 300);
  const char* names[] = {"旅行记录.mp4", "会议录像.mov", "产品演示.mkv"};
  for (int index = 0; index < 3; ++index) {
    int row = XAdTree_InsertItemTextEx(VideoListAdapter, u"title", AnsiToWide(names[index]).c_str(), 0, -3);
    XAdTree_SetItemTextEx(VideoListAdapter, row, u"insize", u"128.5 MB");
    XAdTree_SetItemTextEx(VideoListAdapter, row, u"inpx", u"1920X1080");
    XAdTree_SetItemTextEx(VideoListAdapter, row, u"outsize", AnsiToWide("未知").c_str());
    XAdTree_SetItemTextEx(VideoListAdapter, row, u"outpx", u"720X480");
    XAdTree_SetItemTextEx(VideoListAdapter, row, u"zip", AnsiToWide("未知").c_str());
    XAdTree_SetItemTextEx(VideoListAdapter, row, u"state", AnsiToWide("等待压缩").c_str());
    XAdTree_SetItemTextEx(VideoListAdapter, row, u"ID", u"3f2a9c1e-5b7d-4e8f-9a0b-1c2d3e4f5a6b");
    XAdTree_SetItemTextEx(VideoListAdapter, row, u"index", AnsiToWide(std::to_string(index + 1)).c_str());
  }
  XWnd_AdjustLayout(main);
  XWnd_RedrawWnd(main, TRUE);
  XAuto_WaitIdle(main, testing::kGenerousMilliseconds);
  std::string second = picturePath.substr(0, picturePath.size() - 4) + "_list.png";
  Report("saved_list", XAuto_SaveWindowPng(main, AnsiToWide(second).c_str()));

  // Made larger as the user's drag of its corner would, with a name too long for its row, which ends in "…".
  int row = XAdTree_InsertItemTextEx(VideoListAdapter, u"title",
                                     AnsiToWide("二零二六年春节全家福旅行视频合集第一部分高清原始素材备份版本第二次剪辑导出最终确认稿件留档含花絮与幕后制作特辑.mp4").c_str(), 0, -3);
  XAdTree_SetItemTextEx(VideoListAdapter, row, u"index", u"4");
  XAuto_ResizeWindow(main, 1500, 900);
  XWnd_AdjustLayout(main);
  XWnd_RedrawWnd(main, TRUE);
  XAuto_WaitIdle(main, testing::kGenerousMilliseconds);
  std::string resized = picturePath.substr(0, picturePath.size() - 4) + "_resized.png";
  Report("saved_resized", XAuto_SaveWindowPng(main, AnsiToWide(resized).c_str()));

  // The add button opens the real file dialog, in Chinese; the whole screen is photographed while it is open, and
  // a click on it followed by the escape key closes it.
  const int dialogs = XAuto_GetDialogCount();
  XAuto_Click(XAuto_FindElement(main, 34));
  WaitFor([&] { return XAuto_GetDialogValue(dialogs, XAUTO_FIELD_OPEN) == 1; }, testing::kGenerousMilliseconds);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  std::string dialogPicture = picturePath.substr(0, picturePath.size() - 4) + "_file_dialog.png";
  Report("saved_dialog", std::system(("import -window root '" + dialogPicture + "'").c_str()) == 0);
  char16_t words[256] = {};
  XAuto_GetDialogText(dialogs, XAUTO_FIELD_WORDS, words, 256);
  Report("dialog_words", WideToAnsi(words));
  RECT frame{};
  XAuto_GetRect(main, &frame);
  const std::string centre = std::to_string((frame.left + frame.right) / 2) + " " +
                             std::to_string((frame.top + frame.bottom) / 2);
  Report("dialog_closed_by_key", CloseDialogAsAUser(dialogs, centre));
  XAuto_WaitIdle(main, testing::kGenerousMilliseconds);
  Finish();
  XAuto_CloseWindow(main);
}

// The statistics page's server writes "visited" into the program folder when its request arrives; the main window is
// built while the page still keeps its answer back. Ends by closing the main window once the visit is recorded.
void StatisticsScenario() {
  HWINDOW main = ReadyMainWindow();
  Report("main_found", main != nullptr);
  Report("visit_seen", WaitFor([] { return platform::PathExists(platform::ProgramFile("/visited")); },
                              testing::kGenerousMilliseconds));
  Finish();
  XAuto_CloseWindow(main);
}

// For the start-up benchmark: a line as soon as the splash is on the screen, another once the main window is built.
void TimingScenario() {
  HWINDOW splash = nullptr;
  WaitFor([&] { return (splash = FindWindowNamed(u"logo.xml")) != nullptr && XAuto_IsVisible(splash); },
          testing::kGenerousMilliseconds);
  XAuto_WaitIdle(splash, 2000);
  std::printf("splash_painted\n");
  std::fflush(stdout);
  HWINDOW main = ReadyMainWindow();
  std::printf("main_built\n");
  Finish();
  XAuto_CloseWindow(main);
}

// One start with a short splash time, and the welcome window's build held up where the test asks (StartOrderRun):
// the welcome window must show all the same, on the screen too, and the splash be hidden. Ends by closing the
// welcome window, which ends the program.
void StartOrderScenario() {
  const int allowed = detail::SplashMilliseconds.load() + detail::WelcomePauseBeforeLoadMilliseconds.load() +
                      detail::WelcomePauseBeforeHideMilliseconds.load() + testing::kGenerousMilliseconds;
  HWINDOW welcome = nullptr;
  bool shown = WaitFor(
      [&] { return (welcome = FindWindowNamed(u"wecome.xml")) != nullptr && XAuto_IsVisible(welcome) == TRUE; },
      allowed);
  // Still shown once its thread has finished the build and runs its loop: a redraw hands that thread the picture's
  // paint handler, and the thread is idle only once it has run it.
  if (shown) {
    XWnd_RedrawWnd(welcome, TRUE);
    XAuto_WaitIdle(welcome, allowed);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    shown = XAuto_IsVisible(welcome) == TRUE;
  }
  Report("welcome_shown", shown);
  // The X server maps it: the window is on the screen, not only meant to be.
  const std::string search = "xdotool search --onlyvisible --pid " + std::to_string(getpid()) +
                             " --name '^Zuvola - 欢迎$' >/dev/null 2>&1";
  Report("welcome_mapped", WaitFor([&] { return std::system(search.c_str()) == 0; }, testing::kGenerousMilliseconds));
  Report("splash_visible", XAuto_IsVisible(FindWindowNamed(u"logo.xml")));
  Finish();
  if (welcome != nullptr) XAuto_CloseWindow(welcome);
}

// "splash,before load,before hide" in milliseconds, for the start-order scenario.
void SetStartTiming(const std::string& timing) {
  int values[3] = {};
  std::sscanf(timing.c_str(), "%d,%d,%d", &values[0], &values[1], &values[2]);
  detail::SplashMilliseconds.store(values[0]);
  detail::WelcomePauseBeforeLoadMilliseconds.store(values[1]);
  detail::WelcomePauseBeforeHideMilliseconds.store(values[2]);
}

}  // namespace
}  // namespace zuvola

int main(int argc, char** argv) {
  const auto programStarted = zuvola::Clock::now();
  std::string scenario = argc > 1 ? argv[1] : "";
  std::string extra = argc > 2 ? argv[2] : "";
  if (scenario == "refused") XAuto_QueueMessageBoxAnswer(IDOK);
  if (scenario == "start-order") zuvola::SetStartTiming(extra);
  std::thread driver([scenario, extra, programStarted] {
    if (scenario == "startup") zuvola::StartupScenario();
    if (scenario == "welcome") zuvola::WelcomeScenario(extra, programStarted);
    if (scenario == "refused") zuvola::RefusedScenario();
    if (scenario == "outdated-allowed") zuvola::OutdatedAllowedScenario();
    if (scenario == "main-picture") zuvola::MainWindowPictureScenario(extra);
    if (scenario == "timing") zuvola::TimingScenario();
    if (scenario == "statistics") zuvola::StatisticsScenario();
    if (scenario == "start-order") zuvola::StartOrderScenario();
  });
  driver.detach();
  return zuvola::ProgramEntry();
}

// Under the sanitizer build: fontconfig and D-Bus keep data they never free; that is the system libraries', not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

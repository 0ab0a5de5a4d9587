// Runs Zuvola exactly as the program does (ProgramEntry on the first thread) while a second thread starts a batch as a
// user would and leaves it in its middle. Arguments: the media folder, and the batch: "video" (the folder's one .mp4,
// added through the welcome window) or "pictures" (the folder's "cover.png" through the welcome window, then every
// picture of its subfolder "pictures" through the add-folder button). The findings go to standard output as
// "key=value" lines, "done" last: the number of items and the id of the converter running at that moment. When the
// batch is followed by " close" ("video close") the driver then closes the main window, as the user's close button
// does; otherwise the program runs on until the test ends it.
#include <string>
#include <thread>
#include <vector>

#include "app/detail/start_timing.h"
#include "app/program_entry.h"
#include "common/shell_globals.h"
#include "common/wide_text.h"
#include "driver_findings.h"
#include "jobs/tool_runner.h"
#include "platform/files.h"
#include "tasks/list_family.h"
#include "tasks/task_state.h"
#include "xcgui.h"
#include "xcgui_automation.h"
#include "../support/waiting.h"

namespace zuvola {
namespace {

constexpr int kAddFolderButton = 12;
constexpr int kStartButton = 27;
constexpr int kWelcomeAddFile = 66;

using driver::Report;
using driver::WaitFor;

HWINDOW WaitForVisibleWindow(const char16_t* layout) {
  HWINDOW window = nullptr;
  WaitFor([&] { return (window = XAuto_FindWindow(layout)) != nullptr && XAuto_IsVisible(window); },
          testing::kGenerousMilliseconds);
  return window;
}

// True when no dialog or box that the program opened is still on the screen.
bool NoDialogOpen() {
  for (int index = 0; index < XAuto_GetDialogCount(); ++index) {
    if (XAuto_GetDialogValue(index, XAUTO_FIELD_OPEN) == 1) return false;
  }
  return true;
}

// Waits for the list to hold the given number of items, every dialog closed: the add's handler has then done its
// work, however long a busy machine takes for it. "Idle" would not do: a thread waiting inside a handler counts as
// idle, and the handler may not have run yet at all.
int WaitForItems(bool video, int expected) {
  auto count = [video] { return video ? VideoTaskList.Count() : ImageTaskList.Count(); };
  WaitFor([&] { return count() == expected && NoDialogOpen(); }, testing::kGenerousMilliseconds);
  return count();
}

void LeaveABatchRunning(const std::string& mediaFolder, const std::string& batch, bool close) {
  const bool video = batch == "video";
  std::string first = mediaFolder + "/cover.png";
  if (video) {
    std::vector<platform::FileEntry> clips = platform::ListFolder(mediaFolder, "*.mp4");
    first = clips.empty() ? "" : clips.front().path;
  }
  HWINDOW welcome = WaitForVisibleWindow(u"wecome.xml");
  XAuto_QueuePathAnswer(XAUTO_FILE_DIALOG, AnsiToWide(first).c_str());
  XAuto_Click(XAuto_FindElement(welcome, kWelcomeAddFile));
  HWINDOW main = WaitForVisibleWindow(u"main.xml");
  int items = WaitForItems(video, 1);
  if (!video) {
    const std::string pictures = mediaFolder + "/pictures";
    const int inFolder = static_cast<int>(platform::ListFolder(pictures, "*.png").size());
    XAuto_QueuePathAnswer(XAUTO_FOLDER_BROWSER, AnsiToWide(pictures).c_str());
    XAuto_Click(XAuto_FindElement(main, kAddFolderButton));
    items = WaitForItems(video, 1 + inFolder);
  }
  Report("items", std::to_string(items));

  XAuto_Click(XAuto_FindElement(main, kStartButton));
  // When the findings go out, ffmpeg is well into its work (it has reported progress: a program only just started
  // could still be ended by its first write to a pipe that nobody reads any more), or a few pictures are done and
  // the converter of the next one runs.
  std::vector<int> converters;
  WaitFor([&] {
    converters = RunningConverterIds();
    bool farEnough = video ? VideoTaskList.ItemAt(1)->common.progress > 0 : PageState.currentIndex.load() >= 4;
    return !converters.empty() && farEnough;
  }, testing::kGenerousMilliseconds);
  // Five generous waits in all: the test gives the run longer than all of them together.
  Report("converter", std::to_string(converters.empty() ? 0 : converters.front()));
  driver::Finish();
  if (close) XAuto_CloseWindow(main);
}

}  // namespace
}  // namespace zuvola

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  zuvola::detail::SplashMilliseconds.store(0);
  std::string batch = argv[2];
  // " late main" (before " close") makes the main window's build slow, so that the welcome window's add comes
  // while it is still being built.
  const bool close = batch.ends_with(" close");
  if (close) batch.resize(batch.size() - 6);
  if (batch.ends_with(" late main")) {
    batch.resize(batch.size() - 10);
    zuvola::detail::MainBuildPauseMilliseconds.store(3000);
  }
  std::thread(zuvola::LeaveABatchRunning, std::string(argv[1]), batch, close).detach();
  return zuvola::ProgramEntry();
}

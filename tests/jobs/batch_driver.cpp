// Runs Zuvola exactly as the program does (ProgramEntry on the first thread) while a second thread uses it as a user
// would: a video added through the welcome window, a picture and a PDF through their pages' add buttons, and start
// pressed on each page. Arguments: the media folder, which holds one video (.mp4), one picture (.png) and one PDF,
// and the folder for the pages' pictures. The findings go to standard output as "key=value" lines, "done" last; the
// driver then closes the main window.
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/program_entry.h"
#include "driver_findings.h"
#include "common/shell_globals.h"
#include "common/wide_text.h"
#include "platform/files.h"
#include "jobs/batch_workers.h"
#include "tasks/list_family.h"
#include "tasks/list_views.h"
#include "tasks/task_state.h"
#include "xcgui.h"
#include "xcgui_automation.h"
#include "../support/waiting.h"

namespace zuvola {
namespace {

constexpr int kNavigationTree = 5;
constexpr int kWelcomeAddFile = 66;
constexpr int kStartButton = 27;

using driver::Report;
using driver::WaitFor;

// Presses start on the shown page, waits for its batch to end and reports its one row, then saves the window.
template <typename Item>
void RunPage(HWINDOW main, const ListFamily<Item>& family, const std::string& name, const std::string& pictureFolder) {
  Report(name + "_added",
         std::to_string(WaitFor([&] { return family.list.Count() == 1; }, testing::kGenerousMilliseconds)));
  XAuto_QueueMessageBoxAnswer(XC_MB_OK);
  // The batch has ended when its end message was shown (answered from the queue) and its worker is gone. No
  // worker alone would also hold before the start click's handler ran.
  const int dialogsBefore = XAuto_GetDialogCount();
  XAuto_Click(XAuto_FindElement(main, kStartButton));
  Report(name + "_ended", std::to_string(WaitFor([&] {
           return XAuto_GetDialogCount() > dialogsBefore && RunningBatchWorkers() == 0;
         }, testing::kGenerousMilliseconds)));
  XAuto_WaitIdle(main, testing::kGenerousMilliseconds);

  Item item = *family.list.ItemAt(1);
  int row = item.common.treeItemId;
  for (const char16_t* cell : {u"pos", u"state", u"zip", u"outsize"}) {
    Report(name + "_" + WideToAnsi(cell), WideToAnsi(XAdTree_GetItemTextEx(family.adapter, row, cell)));
  }
  HELE tree = static_cast<HELE>(XC_GetObjectByID(main, family.treeId));
  Report(name + "_bar", std::to_string(XAuto_GetPos(static_cast<HELE>(XTree_GetTemplateObject(tree, row, kRowProgressBar)))));
  Report(name + "_output", item.settings.outputPath);
  std::string picture = pictureFolder + "/zuvola_batch_" + name + ".png";
  Report(name + "_picture_saved", std::to_string(XAuto_SaveWindowPng(main, AnsiToWide(picture).c_str())));
}

// Adds a file through the add button of the page chosen in the navigation, as the user does.
void AddThroughPage(HWINDOW main, int navigationItem, int addButton, const std::string& path) {
  XAuto_SelectTreeItem(XAuto_FindElement(main, kNavigationTree), navigationItem);
  XAuto_WaitIdle(main, testing::kGenerousMilliseconds);
  XAuto_QueuePathAnswer(XAUTO_FILE_DIALOG, AnsiToWide(path).c_str());
  XAuto_Click(XAuto_FindElement(main, addButton));
  XAuto_WaitIdle(main, testing::kGenerousMilliseconds);
}

// The one file of the folder that matches pattern, or "" when there is none.
std::string OnlyFileOf(const std::string& folder, std::string_view pattern) {
  std::vector<platform::FileEntry> found = platform::ListFolder(folder, pattern);
  return found.size() == 1 ? found.front().path : "";
}

void BatchScenario(const std::string& mediaFolder, const std::string& pictureFolder) {
  // Taken before any batch writes its results beside them.
  const std::string video = OnlyFileOf(mediaFolder, "*.mp4"), picture = OnlyFileOf(mediaFolder, "*.png"),
                    pdf = OnlyFileOf(mediaFolder, "*.pdf");
  HWINDOW welcome = nullptr;
  WaitFor([&] { return (welcome = XAuto_FindWindow(u"wecome.xml")) != nullptr && XAuto_IsVisible(welcome); },
          testing::kGenerousMilliseconds);
  Report("welcome_shown", std::to_string(welcome != nullptr));
  XAuto_QueuePathAnswer(XAUTO_FILE_DIALOG, AnsiToWide(video).c_str());
  XAuto_Click(XAuto_FindElement(welcome, kWelcomeAddFile));
  HWINDOW main = nullptr;
  WaitFor([&] { return (main = XAuto_FindWindow(u"main.xml")) != nullptr && XAuto_IsVisible(main); },
          testing::kGenerousMilliseconds);
  XAuto_WaitIdle(main, testing::kGenerousMilliseconds);
  Report("page_after_welcome", PageState.pageName.Get());
  RunPage(main, VideoFamily(), "video", pictureFolder);

  AddThroughPage(main, 2, 42, picture);
  RunPage(main, ImageFamily(), "image", pictureFolder);

  AddThroughPage(main, 3, 65, pdf);
  RunPage(main, PdfFamily(), "pdf", pictureFolder);

  driver::Finish();
  XAuto_CloseWindow(main);
}

}  // namespace
}  // namespace zuvola

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::thread(zuvola::BatchScenario, std::string(argv[1]), std::string(argv[2])).detach();
  return zuvola::ProgramEntry();
}

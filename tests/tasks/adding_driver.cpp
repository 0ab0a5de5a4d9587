// Runs Zuvola exactly as the program does (ProgramEntry on the first thread) while a second thread adds files as a
// user would: the welcome window's add-file button with a real video, then a folder on the image page. Arguments:
// the video and the picture folder; the main window is saved as "adding-main-window.png" in the current folder.
// Findings go to standard output as
// "key=value" lines, "done" last; the scenario ends by closing the main window, which ends the program.
#include <string>
#include <thread>

#include "app/program_entry.h"
#include "driver_findings.h"
#include "common/shell_globals.h"
#include "common/wide_text.h"
#include "tasks/folder_adding.h"
#include "tasks/list_family.h"
#include "tasks/task_state.h"
#include "xcgui.h"
#include "xcgui_automation.h"
#include "../support/waiting.h"

namespace zuvola {
namespace {

using driver::Report;
using driver::WaitFor;

std::string RowTitles(HELE tree, HXCGUI adapter) {
  int rows[64] = {};
  int count = XAuto_GetTreeRowsOnScreen(tree, rows, 64);
  std::string titles;
  for (int i = 0; i < count; ++i) {
    titles += (i > 0 ? "|" : "") + WideToAnsi(XAdTree_GetItemTextEx(adapter, rows[i], u"title"));
  }
  return titles;
}

// The files of the folder that the image page's folder add takes, by the page's own patterns.
int PicturesInFolder(const std::string& folder) {
  int count = 0;
  std::vector<std::string> names;
  for (const char* pattern : ImageFamily().folderPatterns) count += ListFilesInFolder(folder, pattern, names, false);
  return count;
}

// True when no dialog or box that the program opened is still on the screen.
bool NoDialogOpen() {
  for (int index = 0; index < XAuto_GetDialogCount(); ++index) {
    if (XAuto_GetDialogValue(index, XAUTO_FIELD_OPEN) == 1) return false;
  }
  return true;
}

void AddingScenario(const std::string& video, const std::string& pictureFolder, const std::string& picture) {
  HWINDOW welcome = nullptr;
  WaitFor([&] { return (welcome = XAuto_FindWindow(u"wecome.xml")) != nullptr && XAuto_IsVisible(welcome); },
          testing::kGenerousMilliseconds);
  HWINDOW main = XAuto_FindWindow(u"main.xml");
  XAuto_WaitIdle(nullptr, testing::kGenerousMilliseconds);

  XAuto_QueuePathAnswer(XAUTO_FILE_DIALOG, AnsiToWide(video).c_str());
  XAuto_Click(XAuto_FindElement(welcome, 66));
  // The add is done when its item is in the list and the main window shows; "idle" alone could come before the
  // handler ran. The idle wait then lets the redraws that the add posted run.
  WaitFor([&] { return XAuto_IsVisible(main) == TRUE && VideoTaskList.Count() == 1 && NoDialogOpen(); },
          testing::kGenerousMilliseconds);
  XAuto_WaitIdle(nullptr, testing::kGenerousMilliseconds);
  Report("main_visible", std::to_string(XAuto_IsVisible(main)));
  Report("welcome_visible", std::to_string(XAuto_IsVisible(welcome)));
  Report("page_name", PageState.pageName.Get());
  Report("video_rows", RowTitles(XAuto_FindElement(main, 13), VideoListAdapter));
  Report("video_pixels", VideoTaskList.Count() > 0 ? VideoTaskList.ItemAt(1)->common.inputPixelsText : "");
  Report("video_list_area_visible", std::to_string(XAuto_IsVisible(XAuto_FindElement(main, 36))));
  Report("picture_saved", std::to_string(XAuto_SaveWindowPng(main, AnsiToWide(picture).c_str())));

  XAuto_SelectTreeItem(XAuto_FindElement(main, 5), 2);
  XAuto_WaitIdle(main, testing::kGenerousMilliseconds);
  const int pictures = PicturesInFolder(pictureFolder);
  XAuto_QueuePathAnswer(XAUTO_FOLDER_BROWSER, AnsiToWide(pictureFolder).c_str());
  XAuto_Click(XAuto_FindElement(main, 12));
  WaitFor([&] { return ImageTaskList.Count() == pictures && NoDialogOpen(); }, testing::kGenerousMilliseconds);
  XAuto_WaitIdle(nullptr, testing::kGenerousMilliseconds);
  Report("page_name_after", PageState.pageName.Get());
  Report("image_rows", RowTitles(XAuto_FindElement(main, 37), ImageListAdapter));
  Report("image_list_area_visible", std::to_string(XAuto_IsVisible(XAuto_FindElement(main, 40))));
  driver::Finish();
  XAuto_CloseWindow(main);
}

}  // namespace
}  // namespace zuvola

int main(int argc, char** argv) {
  std::string video = argc > 1 ? argv[1] : "";
  std::string folder = argc > 2 ? argv[2] : "";
  std::string picture = "adding-main-window.png";
  std::thread([=] { zuvola::AddingScenario(video, folder, picture); }).detach();
  return zuvola::ProgramEntry();
}

// Under the sanitizer build: fontconfig and D-Bus keep data they never free; that is the system libraries', not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

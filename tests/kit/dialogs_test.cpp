// Message boxes, the file dialog and the folder browser, answered through the automation's queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kit_test_support.h"
#include "../support/waiting.h"

namespace zuvola::kit_test {
namespace {

std::string DialogText(int index, int field) {
  char16_t buffer[512] = {};
  XAuto_GetDialogText(index, field, buffer, 512);
  return A(buffer);
}

TEST(KitDialogs, TheOwnerlessBoxWorksBeforeTheKitIsInitialisedAndGivesWindowsResults) {
  XAuto_QueueMessageBoxAnswer(IDNO);
  int result = XC_SystemMessageBox(W("发现新版本，是否更新？").c_str(), W("温馨提示").c_str(), MB_YESNO | MB_TASKMODAL);
  EXPECT_EQ(result, IDNO);
  int last = XAuto_GetDialogCount() - 1;
  EXPECT_EQ(XAuto_GetDialogValue(last, XAUTO_FIELD_KIND), XAUTO_SYSTEM_MESSAGE_BOX);
  EXPECT_EQ(DialogText(last, XAUTO_FIELD_TEXT), "发现新版本，是否更新？");
  EXPECT_EQ(DialogText(last, XAUTO_FIELD_CAPTION), "温馨提示");
  EXPECT_EQ(XAuto_GetDialogValue(last, XAUTO_FIELD_FLAGS), MB_YESNO | MB_TASKMODAL);
  EXPECT_EQ(XAuto_GetDialogValue(last, XAUTO_FIELD_RESULT), IDNO);
}

TEST(KitDialogs, AQueuedAnswerComesBackWithTheBoxsTextAndCaptionRecorded) {
  ASSERT_TRUE(XInitXCGUI(u"f"));
  HWINDOW window = XC_LoadLayout(W(LayoutPath("controls.xml")).c_str(), nullptr);
  XAuto_QueueMessageBoxAnswer(XC_MB_OK);
  // From a worker, as a batch's end is told: the worker waits for the answer, the window's thread stays free.
  int result = 0;
  std::thread worker([&] { result = XC_MessageBox(window, W("压缩完成！").c_str(), W("信息").c_str(), XC_MB_ICON_INFO); });
  worker.join();
  EXPECT_EQ(result, XC_MB_OK);
  int last = XAuto_GetDialogCount() - 1;
  EXPECT_EQ(XAuto_GetDialogValue(last, XAUTO_FIELD_KIND), XAUTO_MESSAGE_BOX);
  EXPECT_EQ(DialogText(last, XAUTO_FIELD_TEXT), "压缩完成！");
  EXPECT_EQ(DialogText(last, XAUTO_FIELD_CAPTION), "信息");
  EXPECT_EQ(XAuto_GetDialogValue(last, XAUTO_FIELD_FLAGS), XC_MB_ICON_INFO);
  EXPECT_EQ(XAuto_GetDialogValue(last, XAUTO_FIELD_ANSWERED_BY_QUEUE), 1);
  XAuto_CloseWindow(window);
}

TEST(KitDialogs, FileDialogAndFolderBrowserGiveThePathOrEmptyOnCancel) {
  ASSERT_TRUE(XInitXCGUI(u"f"));
  const std::string filter = "图片文件|*.jpg;*.jpeg;*.png;*.gif;*.bmp";
  XAuto_QueuePathAnswer(XAUTO_FILE_DIALOG, W("/tmp/照片.JPG").c_str());
  XAuto_QueuePathAnswer(XAUTO_FILE_DIALOG, u"");
  EXPECT_EQ(A(XC_OpenFileDialog(nullptr, W(filter).c_str(), u"")), "/tmp/照片.JPG");
  EXPECT_EQ(A(XC_OpenFileDialog(nullptr, W(filter).c_str(), u"")), "");
  int first = XAuto_GetDialogCount() - 2;
  EXPECT_EQ(XAuto_GetDialogValue(first, XAUTO_FIELD_KIND), XAUTO_FILE_DIALOG);
  EXPECT_EQ(DialogText(first, XAUTO_FIELD_FILTER), filter);
  EXPECT_EQ(DialogText(first, XAUTO_FIELD_ANSWER), "/tmp/照片.JPG");

  XAuto_QueuePathAnswer(XAUTO_FOLDER_BROWSER, W("/srv/视频").c_str());
  EXPECT_EQ(A(XC_BrowseForFolder(nullptr, W("请设置文件路径").c_str(), TRUE)), "/srv/视频");
  int last = XAuto_GetDialogCount() - 1;
  EXPECT_EQ(DialogText(last, XAUTO_FIELD_CAPTION), "请设置文件路径");
  EXPECT_EQ(XAuto_GetDialogValue(last, XAUTO_FIELD_FLAGS), 1);
}

// A worker waits in a dialog owned by a window that the window's thread then closes from code: the dialog goes with
// its owner, and the worker gets the answer that closing the dialog gives instead of waiting for ever.
TEST(KitDialogs, AWorkerInADialogWhoseOwnerWindowIsClosedGetsTheCloseAnswer) {
  ASSERT_TRUE(XInitXCGUI(u"f"));
  struct Case {
    const char* name;
    std::function<std::string(HWINDOW)> open;  // opens the dialog over the window and gives its answer as text
    std::string expected;
  };
  const Case cases[] = {
      {"file dialog", [](HWINDOW owner) { return A(XC_OpenFileDialog(owner, W("视频文件|*.mp4").c_str(), u"")); }, ""},
      {"folder browser", [](HWINDOW owner) { return A(XC_BrowseForFolder(owner, W("请选择文件夹").c_str(), FALSE)); }, ""},
      {"message box",
       [](HWINDOW owner) {
         return std::to_string(XC_MessageBox(owner, W("压缩完成！").c_str(), W("信息").c_str(), XC_MB_OK | XC_MB_CANCEL));
       },
       std::to_string(XC_MB_CANCEL)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWINDOW window = XC_LoadLayout(W(LayoutPath("controls.xml")).c_str(), nullptr);
    ASSERT_NE(window, nullptr);
    const int before = XAuto_GetDialogCount();
    std::atomic<bool> answered{false};
    std::string answer = "unanswered";
    std::thread worker([&] {
      answer = c.open(window);
      answered.store(true);
    });
    while (XAuto_GetDialogCount() == before) XC_WaitMessages(5);
    XAuto_CloseWindow(window);
    XRunXCGUI();  // returns once the window is gone
    // A worker left waiting never returns, so a hang ends the program instead of the test waiting with it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!answered.load()) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << c.name << ": the worker still waits in a dialog whose owner is gone";
        std::fflush(stdout);
        std::_Exit(1);
      }
      XC_WaitMessages(10);
    }
    worker.join();
    EXPECT_EQ(answer, c.expected);
  }
}

// Qt's own file model names every folder "Folder" and writes sizes in "KiB" and "MiB": the kit's file dialog lists
// folders and files with Chinese type names and with sizes as the task lists write them.
TEST(KitDialogs, TheFileDialogNamesKindsInChineseAndWritesSizesAsTheTaskListsDo) {
  ASSERT_TRUE(XInitXCGUI(u"f"));
  namespace fs = std::filesystem;
  const fs::path folder = TempPath("文件对话框");
  fs::create_directories(folder / "照片");
  fs::create_directories(folder / "文档");
  const std::map<std::string, std::pair<std::uintmax_t, std::string>> files = {
      {"短片.mp4", {1536, "1.5 KB"}}, {"长片.mp4", {157286400, "150 MB"}}, {"封面.avif", {2000000, "1.91 MB"}}};
  for (const auto& [name, size] : files) {
    std::ofstream(folder / name).put('x');
    fs::resize_file(folder / name, size.first);
  }

  // The dialog reads the folder in the background: a helper waits until every entry is listed with its size and
  // date, then closes the dialog.
  const int before = XAuto_GetDialogCount();
  std::string list;
  std::thread helper([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(testing::kGenerousSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
      if (XAuto_GetDialogCount() > before && XAuto_GetDialogValue(before, XAUTO_FIELD_OPEN) == 1) {
        char16_t buffer[4096] = {};
        XAuto_GetDialogText(before, XAUTO_FIELD_FILE_LIST, buffer, 4096);
        list = A(buffer);
        const bool allSizes = std::all_of(files.begin(), files.end(), [&](const auto& file) {
          return list.find(file.second.second) != std::string::npos;
        });
        const bool allDates = !list.empty() && list.find("|\n") == std::string::npos && list.back() != '|';
        if (std::count(list.begin(), list.end(), '\n') == 4 && allSizes && allDates) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XAuto_CloseDialogs();
  });
  XC_OpenFileDialog(nullptr, W("视频文件|*.mp4;*.avif").c_str(), W((folder / "短片.mp4").string()).c_str());
  helper.join();

  EXPECT_EQ(list.find("Folder"), std::string::npos) << list;
  EXPECT_EQ(list.find("KiB"), std::string::npos) << list;
  EXPECT_EQ(list.find("MiB"), std::string::npos) << list;
  // Each entry as "name|size|type|date".
  std::istringstream rows(list);
  int folders = 0;
  int listedFiles = 0;
  for (std::string row; std::getline(rows, row);) {
    std::vector<std::string> cells;
    std::istringstream cellStream(row);
    for (std::string cell; std::getline(cellStream, cell, '|');) cells.push_back(cell);
    ASSERT_EQ(cells.size(), 4u) << row;
    auto file = files.find(cells[0]);
    if (file == files.end()) {
      ++folders;
      EXPECT_EQ(cells[1], "") << row;
      EXPECT_EQ(cells[2], "文件夹") << row;
    } else {
      ++listedFiles;
      EXPECT_EQ(cells[1], file->second.second) << row;
      // A Chinese type name: the system's own where it has one, else the suffix before "文件".
      EXPECT_TRUE(std::any_of(cells[2].begin(), cells[2].end(), [](char c) { return (c & 0x80) != 0; })) << row;
    }
  }
  EXPECT_EQ(folders, 2) << list;
  EXPECT_EQ(listedFiles, 3) << list;
}

}  // namespace
}  // namespace zuvola::kit_test

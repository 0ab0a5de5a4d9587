// Message boxes, the file dialog and the folder browser, answered through the automation's queue.
#include <gtest/gtest.h>

#include <thread>

#include "kit_test_support.h"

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

}  // namespace
}  // namespace zuvola::kit_test

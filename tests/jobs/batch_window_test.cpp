// Batches from the real main window, with the real converters on files made by the test: the start and output
// folder buttons, the rows while and after the workers run, failures in the middle of a batch, and a second batch.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

#include "batch_window_support.h"
#include "common/text_helpers.h"
#include "common/wide_text.h"
#include "jobs/batch_workers.h"
#include "jobs/tool_runner.h"
#include "platform/files.h"
#include "pdf_samples.h"

namespace zuvola::tasks_test {
namespace {

class BatchTest : public BatchWindowTest {
 protected:
  // Puts on the page an item for each of the files of scratch named, each sending its result into scratch, except
  // the third: its folder lies below the plain file blocker, and a folder below a plain file can never be written,
  // whoever runs the test. The output controls are set so that each item's own folder counts.
  template <typename Item>
  void AppendWithAnUnwritableThird(int page, const ListFamily<Item>& family,
                                   Item (*make)(const std::string&, const MeasuredFile&, const std::string&),
                                   std::initializer_list<const char*> names, const std::string& blocker) {
    std::vector<Item> items;
    for (const char* name : names) {
      items.push_back(NewItem(scratch / name, make));
      items.back().settings.outputFolder = scratch.path() + "/";
    }
    items.at(2).settings.outputFolder = scratch / (blocker + "/");
    ChoosePage(page);
    AppendItems(family, items);
    UseItemsOwnFolders();
  }

  // A batch over one item whose converter is ended in its middle, as closing the program ends it, then one whose
  // converter fails after writing: each time the result of the good batch before stays byte for byte, and no other
  // file is left beside it. The row says that the job failed.
  template <typename Item>
  void ExpectEndedAndFailedJobsToLeaveTheEarlierOutput(int page, const ListFamily<Item>& family,
                                                       Item (*make)(const std::string&, const MeasuredFile&,
                                                                    const std::string&),
                                                       const std::string& source, const std::string& output,
                                                       const std::string& doneStatus) {
    StandInConverters converters;
    ScratchFolder folder;
    ASSERT_TRUE(platform::WriteWholeFile(folder / source, std::string(4096, 's')));
    ChoosePage(page);
    AppendItems(family, {NewItem(folder / source, make)});
    const std::set<std::string> files{source, output};

    converters.SetMode("good");
    PressStart();
    WaitForBatchEnd();
    ASSERT_EQ(Contents(folder / output), "a new result");
    EXPECT_EQ(NamesIn(folder.path()), files);
    EXPECT_EQ(family.list.ItemAt(1)->common.statusText, doneStatus);

    converters.SetMode("hang");
    PressStart();
    ASSERT_TRUE(WaitUntil([&] { return converters.HasWritten() && !RunningConverterIds().empty(); }));
    EndRunningConverters();
    WaitForBatchEnd();
    EXPECT_EQ(Contents(folder / output), "a new result");
    EXPECT_EQ(NamesIn(folder.path()), files);
    ExpectRow(family, 1, "0", "压缩失败", "未知", "未知");

    converters.SetMode("fail");
    PressStart();
    WaitForBatchEnd();
    EXPECT_EQ(Contents(folder / output), "a new result");
    EXPECT_EQ(NamesIn(folder.path()), files);
    ExpectRow(family, 1, "0", "压缩失败", "未知", "未知");
  }
};

TEST_F(BatchTest, AVideoBatchFollowsFfmpegToTheEndOfEveryItemAndGoesOnPastFailedOnes) {
  ASSERT_TRUE(MakeClip(scratch / "one.mp4", 3));
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "corrupt.mp4", std::string(8192, 'x')));
  ASSERT_TRUE(MakeClip(scratch / "two 二.mov", 2));
  ASSERT_TRUE(MakeClip(scratch / "cut.mp4", 2));
  ASSERT_EQ(truncate((scratch / "cut.mp4").c_str(), platform::FileSize(scratch / "cut.mp4") / 2), 0);
  AppendWithAnUnwritableThird(1, VideoFamily(), NewVideoItem,
                              {"one.mp4", "corrupt.mp4", "one.mp4", "two 二.mov", "cut.mp4"}, "corrupt.mp4");

  PressStart();
  // The first item's progress, as the worker writes it, never goes back.
  std::vector<double> seen;
  while (RunningBatchWorkers() > 0) {
    double progress = VideoTaskList.ItemAt(1)->common.progress;
    if (seen.empty() || seen.back() != progress) seen.push_back(progress);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  WaitForBatchEnd();
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << ::testing::PrintToString(seen);

  for (int position : {1, 4}) {
    VideoItem item = *VideoTaskList.ItemAt(position);
    const std::string& output = item.settings.outputPath;
    EXPECT_EQ(output, position == 1 ? scratch / "one_new.mp4" : scratch / "two 二_new.mp4");
    ASSERT_GT(platform::FileSize(output), 0);
    EXPECT_LT(platform::FileSize(output), platform::FileSize(item.settings.sourcePath));
    ExpectRow(VideoFamily(), position, "100", "任务完成", SavedOf(item.settings.sourcePath, output), SizeOf(output));
  }
  // A source that is no video, a folder ffmpeg cannot write and a clip cut short: ffmpeg ends without its end cue,
  // and the row says that the job failed, with no result.
  for (int position : {2, 3, 5}) ExpectRow(VideoFamily(), position, "0", "压缩失败", "未知", "未知");
  // The results are there and nothing else is left beside the sources.
  EXPECT_EQ(NamesIn(scratch.path()), (std::set<std::string>{"one.mp4", "corrupt.mp4", "two 二.mov", "cut.mp4",
                                                             "one_new.mp4", "two 二_new.mp4"}));
  // The box at the end says how many of the files failed.
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"压缩完成！其中 3 个文件压缩失败"});
  EXPECT_EQ(WorkState.Get(), kWorkIdle);
  EXPECT_EQ(PageState.currentIndex.load(), 5);
}

TEST_F(BatchTest, AVideoJobEndedInItsMiddleOrFailedLeavesTheEarlierOutputAsItWas) {
  ExpectEndedAndFailedJobsToLeaveTheEarlierOutput(1, VideoFamily(), NewVideoItem, "v.mp4", "v_new.mp4", "任务完成");
}

TEST_F(BatchTest, AnImageJobEndedInItsMiddleOrFailedLeavesTheEarlierOutputAsItWas) {
  ExpectEndedAndFailedJobsToLeaveTheEarlierOutput(2, ImageFamily(), NewImageItem, "p.png", "p_new.jpg", "压缩完成");
}

TEST_F(BatchTest, AnImageBatchGoesOnPastFailedItemsAndTheirRowsSaySo) {
  ASSERT_TRUE(MakePicture(scratch / "a.png"));
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "corrupt.png", std::string(4096, 'x')));
  ASSERT_TRUE(MakePicture(scratch / "c.png"));
  ASSERT_TRUE(MakePicture(scratch / "d.png"));
  AppendWithAnUnwritableThird(2, ImageFamily(), NewImageItem, {"a.png", "corrupt.png", "c.png", "d.png"}, "corrupt.png");

  PressStart();
  WaitForBatchEnd();

  for (int position : {1, 4}) {
    ImageItem item = *ImageTaskList.ItemAt(position);
    ASSERT_LT(platform::FileSize(item.settings.outputPath), platform::FileSize(item.settings.sourcePath));
    ExpectRow(ImageFamily(), position, "100", "压缩完成", SavedOf(item.settings.sourcePath, item.settings.outputPath),
              SizeOf(item.settings.outputPath));
    EXPECT_EQ(item.common.outputPixelsText, "640X480");
  }
  ExpectRow(ImageFamily(), 2, "0", "压缩失败", "未知", "未知");
  ExpectRow(ImageFamily(), 3, "0", "压缩失败", "未知", "未知");
  EXPECT_EQ(NamesIn(scratch.path()),
            (std::set<std::string>{"a.png", "corrupt.png", "c.png", "d.png", "a_new.jpg", "d_new.jpg"}));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"压缩完成！其中 2 个文件压缩失败"});
}

TEST_F(BatchTest, APdfBatchMakesASmallerFileAndShowsItsResults) {
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "doc.pdf", testing::ImagePdf(400, 400)));
  ChoosePage(3);
  AppendItems(PdfFamily(), {NewItem(scratch / "doc.pdf", NewPdfItem)});
  PressStart();
  WaitForBatchEnd();
  PdfItem item = *PdfTaskList.ItemAt(1);
  EXPECT_EQ(item.settings.outputPath, scratch / "doc_new.pdf");
  EXPECT_LT(platform::FileSize(item.settings.outputPath), platform::FileSize(item.settings.sourcePath));
  ExpectRow(PdfFamily(), 1, "100", "压缩完成", SavedOf(item.settings.sourcePath, item.settings.outputPath),
            SizeOf(item.settings.outputPath));
  EXPECT_EQ(item.common.outputPixelsText, "0X0");
}

TEST_F(BatchTest, WithNoOutputFolderAtAllTheResultLandsBesideTheSource) {
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "doc.pdf", testing::ImagePdf(400, 400)));
  ChoosePage(3);
  AppendItems(PdfFamily(), {NewItem(scratch / "doc.pdf", NewPdfItem)});
  // The folder browser cancelled: the same-folder check is off and the edit empty.
  XAuto_QueuePathAnswer(XAUTO_FOLDER_BROWSER, u"");
  XAuto_Click(Element(kChooseFolderButton));
  WaitIdle();
  ASSERT_FALSE(XAuto_IsChecked(Element(kSameFolderCheck)));
  ASSERT_EQ(RichEditText(Element(kOutputFolderEdit)), "");

  PressStart();
  WaitForBatchEnd();
  std::string output = scratch / "doc_new.pdf";
  EXPECT_EQ(PdfTaskList.ItemAt(1)->settings.outputPath, output);
  ASSERT_GT(platform::FileSize(output), 0);
  ExpectRow(PdfFamily(), 1, "100", "压缩完成", SavedOf(scratch / "doc.pdf", output), SizeOf(output));
}

TEST_F(BatchTest, ABatchNeverWritesOverAFileOfTheUsersThatHasTheOutputsName) {
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "x.pdf", testing::ImagePdf(400, 400)));
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "x_new.pdf", "the user's own report"));
  ChoosePage(3);
  AppendItems(PdfFamily(), {NewItem(scratch / "x.pdf", NewPdfItem)});
  // The second batch writes again over the result of the first, which this run made.
  for (int batch = 1; batch <= 2; ++batch) {
    SCOPED_TRACE(batch);
    PressStart();
    WaitForBatchEnd();
    std::string output = scratch / "x_new (2).pdf";
    EXPECT_EQ(PdfTaskList.ItemAt(1)->settings.outputPath, output);
    ExpectRow(PdfFamily(), 1, "100", "压缩完成", SavedOf(scratch / "x.pdf", output), SizeOf(output));
    EXPECT_EQ(Contents(scratch / "x_new.pdf"), "the user's own report");
    EXPECT_EQ(NamesIn(scratch.path()), (std::set<std::string>{"x.pdf", "x_new.pdf", "x_new (2).pdf"}));
  }
}

// A rebuild of the list after a batch (a row's delete, select-all) shows every other row with the results its item
// holds, as the batch left them.
TEST_F(BatchTest, RebuildingTheListAfterABatchKeepsEveryRowsResults) {
  constexpr int kSelectAllCheck = 93;
  ChoosePage(3);
  std::vector<PdfItem> items;
  for (const char* name : {"a.pdf", "b 乙.pdf", "c.pdf"}) {
    ASSERT_TRUE(platform::WriteWholeFile(scratch / name, testing::ImagePdf(300, 300)));
    items.push_back(NewItem(scratch / name, NewPdfItem));
  }
  AppendItems(PdfFamily(), items);
  PressStart();
  WaitForBatchEnd();

  auto expectFinishedRows = [&] {
    ASSERT_EQ(PdfTaskList.Count(), 2);
    for (int position : {1, 2}) {
      PdfItem item = *PdfTaskList.ItemAt(position);
      ExpectRow(PdfFamily(), position, "100", "压缩完成", SavedOf(item.settings.sourcePath, item.settings.outputPath),
                SizeOf(item.settings.outputPath));
    }
  };
  ClickRowObject(Tree(PdfFamily().treeId), PdfTaskList.ItemAt(2)->common.treeItemId, kRowDeleteButton);
  expectFinishedRows();
  XAuto_SetCheck(Element(kSelectAllCheck), TRUE);
  WaitIdle();
  expectFinishedRows();
}

// A checked row's box still shows its check after the batch refreshed the row, so the user can take the check
// away; the row then keeps its own settings at the next batch, whatever another row's panel was set to.
TEST_F(BatchTest, ARowsCheckBoxShowsItsFlagAfterABatchAndAnUncheckedRowKeepsItsOwnSettings) {
  constexpr int kImageWidthEdit = 56;
  constexpr int kImageHeightEdit = 57;
  ASSERT_TRUE(MakePicture(scratch / "a.png"));
  ASSERT_TRUE(MakePicture(scratch / "b.png"));
  ChoosePage(2);
  AppendItems(ImageFamily(), {NewItem(scratch / "a.png", NewImageItem), NewItem(scratch / "b.png", NewImageItem)});
  HELE tree = Tree(ImageFamily().treeId);
  auto rowOf = [](int position) { return ImageTaskList.ItemAt(position)->common.treeItemId; };

  ClickRowObject(tree, rowOf(1), kRowCheckButton);
  PressStart();
  WaitForBatchEnd();
  EXPECT_TRUE(XAuto_IsChecked(static_cast<HELE>(RowObject(tree, rowOf(1), kRowCheckButton))));

  ClickRowObject(tree, rowOf(1), kRowCheckButton);
  EXPECT_EQ(ImageTaskList.ItemAt(1)->common.checkedFlag, 0);
  ClickRowObject(tree, rowOf(2), kRowSettingsButton);
  XAuto_TypeText(Element(kImageWidthEdit), u"100");
  XAuto_TypeText(Element(kImageHeightEdit), u"75");
  WaitIdle();
  PressStart();
  WaitForBatchEnd();

  ImageItem first = *ImageTaskList.ItemAt(1);
  EXPECT_EQ(first.settings.resolution.width + "x" + first.settings.resolution.height, "720x480");
  EXPECT_EQ(first.common.outputPixelsText, "640X480");
  EXPECT_EQ(ImageTaskList.ItemAt(2)->common.outputPixelsText, "100X75");
}

// The check box of a row is drawn from its "isselect" cell whenever the row is built, and only the paths that change
// the check flag write that cell. A batch's refresh of the row never does: from its copy of the item it could put
// back the flag that a click has just changed.
TEST_F(BatchTest, ABatchsRefreshOfARowLeavesItsCheckToTheClicksOnItsBox) {
  StandInConverters converters;
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "v.mp4", std::string(4096, 's')));
  ChoosePage(1);
  AppendItems(VideoFamily(), {NewItem(scratch / "v.mp4", NewVideoItem)});
  HELE tree = Tree(VideoFamily().treeId);
  auto row = [] { return VideoTaskList.ItemAt(1)->common.treeItemId; };
  auto flag = [] { return VideoTaskList.ItemAt(1)->common.checkedFlag; };
  auto cell = [&] { return Cell(VideoFamily().adapter, row(), u"isselect"); };
  // The box of the row on screen. The batch may swap a new build of the row in between the two calls, and the old
  // row's objects go soon after: a box that no longer exists reads as unchecked. The reading counts only when the
  // row on screen was the same before and after it.
  auto box = [&] {
    for (;;) {
      HXCGUI shown = RowObject(tree, row(), kRowCheckButton);
      int checked = XAuto_IsChecked(static_cast<HELE>(shown)) ? 1 : 0;
      if (RowObject(tree, row(), kRowCheckButton) == shown) return checked;
    }
  };

  // A cell that says otherwise than the item stays as it is through a refresh.
  SetRowCell(VideoFamily().adapter, row(), u"isselect", "1");
  converters.SetSteps({"err:  Duration: 00:01:40.00, start: 0.000000, bitrate: 8 kb/s\\n", "ticks:3", "exit:1"});
  PressStart();
  WaitForBatchEnd();
  ASSERT_EQ(VideoTaskList.ItemAt(1)->common.statusText, "压缩失败");
  EXPECT_EQ(flag(), 0);
  EXPECT_EQ(cell(), "1");
  SetRowCell(VideoFamily().adapter, row(), u"isselect", "0");

  // ffmpeg's progress in a loop: every line moves the bar by one percent, so the worker refreshes the row, and the
  // kit builds it again, at every line while the box is clicked again and again. The loop runs until the test lets it
  // end, so every click falls inside the job however slow the machine is. Each click turns the box and the item's
  // flag over, as the user sees it, also when it falls on a row whose new build is on its way; the cell, from which
  // every build of the row draws the box, holds the flag, also once the batch has built the row again.
  const std::string clicksDone = scratch / "clicks done";
  converters.SetSteps({"err:  Duration: 00:01:40.00, start: 0.000000, bitrate: 8 kb/s\\n", "ticksuntil:" + clicksDone,
                       "writelast:a new result",
                       "err:video:1kB audio:0kB subtitle:0kB other streams:0kB global headers:0kB\\n", "exit:0"});
  // A failed assertion below still lets the job end, so that the fixture's end finds no worker left.
  struct LetTheJobEnd {
    std::string gate;
    ~LetTheJobEnd() { platform::WriteWholeFile(gate, ""); }
  } letTheJobEnd{clicksDone};
  PressStart();
  ASSERT_TRUE(WaitUntil([&] { return Cell(VideoFamily().adapter, row(), u"pos") != "0"; })) << "no progress shown";
  // The box still shows the cell written above until the batch has built the row again and the window's thread
  // has run the build's handler.
  ASSERT_TRUE(WaitUntil([&] {
    WaitIdle();
    return box() == flag();
  })) << "the row was not built from its cell";
  for (int click = 1; click <= 20; ++click) {
    SCOPED_TRACE("click " + std::to_string(click));
    const int flagBefore = flag();
    ClickRowObject(tree, row(), kRowCheckButton);
    ASSERT_EQ(flag(), 1 - flagBefore) << "the click left the flag as it was";
    ASSERT_EQ(box(), flag());
    ASSERT_EQ(cell(), std::to_string(flag()));
    const int buildsAfterTheClick = XAuto_GetTreeBuildCount(tree);
    ASSERT_TRUE(WaitUntil([&] { return XAuto_GetTreeBuildCount(tree) > buildsAfterTheClick; }))
        << "the batch did not build the row again";
    WaitIdle();
    ASSERT_EQ(cell(), std::to_string(flag()));
    ASSERT_EQ(box(), flag());
  }
  ASSERT_GT(RunningBatchWorkers(), 0);
  ASSERT_TRUE(platform::WriteWholeFile(clicksDone, ""));
  WaitForBatchEnd();
  EXPECT_EQ(VideoTaskList.ItemAt(1)->common.statusText, "任务完成");
  EXPECT_EQ(cell(), std::to_string(flag()));
  // The batch built the row again with its end, after the last click: the box shows the flag too.
  EXPECT_EQ(box(), flag());
}

TEST_F(BatchTest, StartIsRefusedWhileABatchRunsAndIgnoredOnPagesWithoutOne) {
  ChoosePage(4);
  XAuto_Click(Element(kStartButton));
  WaitIdle();
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(WorkState.Get(), kWorkIdle);

  // An empty list: the batch ends at once with its message, and the next start is a new batch.
  ChoosePage(2);
  PressStart();
  WaitForBatchEnd();
  PressStart();
  WaitForBatchEnd();
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{kDoneMessage, kDoneMessage}));

  ASSERT_TRUE(MakeClip(scratch / "long.mp4", 6, "320x240"));
  ChoosePage(1);
  AppendItems(VideoFamily(), {NewItem(scratch / "long.mp4", NewVideoItem)});
  PressStart();
  PressStart();  // its queued answer closes the busy message
  WaitForBatchEnd();
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{kDoneMessage, kDoneMessage, kBusyMessage, kDoneMessage}));
  EXPECT_EQ(VideoTaskList.ItemAt(1)->common.statusText, "任务完成");
}

TEST_F(BatchTest, AMissingConverterFailsEveryRowAndTheBatchStillEnds) {
  ASSERT_TRUE(MakeClip(scratch / "v.mp4", 1, "160x120"));
  ASSERT_TRUE(MakePicture(scratch / "p.png", "64x48"));
  std::string savedPath = std::getenv("PATH");
  setenv("PATH", "", 1);  // no converter beside the test program, none on the path

  ChoosePage(1);
  AppendItems(VideoFamily(), {NewItem(scratch / "v.mp4", NewVideoItem)});
  PressStart();
  WaitForBatchEnd();
  ChoosePage(2);
  AppendItems(ImageFamily(), {NewItem(scratch / "p.png", NewImageItem)});
  PressStart();
  WaitForBatchEnd();
  setenv("PATH", savedPath.c_str(), 1);

  ExpectRow(VideoFamily(), 1, "0", "", "未知", "未知");
  ExpectRow(ImageFamily(), 1, "0", "压缩失败", "未知", "未知");
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>(2, "压缩完成！其中 1 个文件压缩失败")));
}

TEST_F(BatchTest, ASecondBatchReportsItsOwnResults) {
  ASSERT_TRUE(MakeClip(scratch / "v.mp4", 1, "320x240"));
  ASSERT_TRUE(MakePicture(scratch / "p.png"));
  ChoosePage(1);
  AppendItems(VideoFamily(), {NewItem(scratch / "v.mp4", NewVideoItem)});
  PressStart();
  WaitForBatchEnd();
  ASSERT_EQ(VideoTaskList.ItemAt(1)->common.progress, 100);

  // Another picture size makes another file: the row shows the new one.
  VideoTaskList.UpdateAt(1, [](VideoItem& item) { item.settings.resolution = {"160", "120"}; });
  std::int64_t firstSize = platform::FileSize(scratch / "v_new.mp4");
  PressStart();
  WaitForBatchEnd();
  std::string output = scratch / "v_new.mp4";
  ASSERT_NE(SizeOf(output), FormatSizeText(static_cast<double>((firstSize + 1023) / 1024 * 1024)));
  ExpectRow(VideoFamily(), 1, "100", "任务完成", SavedOf(scratch / "v.mp4", output), SizeOf(output));

  // An ffmpeg that cannot be started reports nothing: the row says so as for a missing one, and does not go on
  // showing the earlier batch's result.
  ScratchFolder brokenTools;
  ASSERT_TRUE(platform::WriteWholeFile(brokenTools / "ffmpeg", "no program"));
  ASSERT_EQ(chmod((brokenTools / "ffmpeg").c_str(), 0755), 0);
  std::string savedPath = std::getenv("PATH");
  setenv("PATH", brokenTools.path().c_str(), 1);
  PressStart();
  WaitForBatchEnd();
  setenv("PATH", savedPath.c_str(), 1);
  ExpectRow(VideoFamily(), 1, "0", "", "未知", "未知");

  // An image whose second run fails is not shown with the first run's result.
  ChoosePage(2);
  AppendItems(ImageFamily(), {NewItem(scratch / "p.png", NewImageItem)});
  PressStart();
  WaitForBatchEnd();
  ExpectRow(ImageFamily(), 1, "100", "压缩完成", SavedOf(scratch / "p.png", scratch / "p_new.jpg"),
            SizeOf(scratch / "p_new.jpg"));
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "p.png", "no longer a picture"));
  PressStart();
  WaitForBatchEnd();
  ExpectRow(ImageFamily(), 1, "0", "压缩失败", "未知", "未知");
}

TEST_F(BatchTest, TheRowsAndPanelsStayUsableWhileABatchRunsAndNoResultIsLostOrMixedUp) {
  constexpr int kPictures = 14;
  constexpr int kSelectAllCheck = 93;
  constexpr int kImageQualitySlider = 58;
  std::vector<ImageItem> items;
  for (int i = 1; i <= kPictures; ++i) {
    std::string path = scratch / ("p" + std::to_string(i) + ".png");
    ASSERT_TRUE(MakePicture(path, i == kPictures ? "1600x1200" : "480x360"));
    items.push_back(NewItem(path, NewImageItem));
  }
  ChoosePage(2);
  AppendItems(ImageFamily(), items);
  HELE tree = Tree(ImageFamily().treeId);

  PressStart();
  // Every action a user may take during a batch, round after round, until the last item's tool runs (a delete after
  // the batch would be carried out).
  int refusedDeletes = 0;
  for (int round = 0; ImageTaskList.ItemAt(kPictures)->common.progress == 0; ++round) {
    std::vector<int> rows = RowsOnScreen(tree);
    if (rows.empty()) continue;
    int row = rows[static_cast<std::size_t>(round) % rows.size()];
    // The row's check box and settings button load the item into the options panel, whose write-back then goes over
    // the item while the worker runs it or after it has finished: the batch's results must survive it.
    switch (round % 6) {
      case 0: ClickRowObject(tree, row, kRowCheckButton); break;
      case 1: XAuto_SetCheck(Element(kSelectAllCheck), round % 12 == 1); break;
      case 2:
        ClickRowObject(tree, row, kRowSettingsButton);
        XAuto_MoveSlider(Element(kImageQualitySlider), 20 + round % 60);
        break;
      case 3:
        XAuto_QueueMessageBoxAnswer(XC_MB_OK);
        ClickRowObject(tree, row, kRowDeleteButton);
        ++refusedDeletes;
        break;
      case 4: XAuto_ScrollTree(tree, (round * 37) % 400); break;
      case 5: XAuto_SelectTreeItem(tree, row); break;
    }
    WaitIdle();
  }
  WaitForBatchEnd();

  ASSERT_EQ(ImageTaskList.Count(), kPictures);
  for (int position = 1; position <= kPictures; ++position) {
    SCOPED_TRACE(position);
    ImageItem item = *ImageTaskList.ItemAt(position);
    std::string output = scratch / ("p" + std::to_string(position) + "_new.jpg");
    EXPECT_EQ(item.settings.outputPath, output);
    EXPECT_EQ(item.common.statusText, "压缩完成");
    EXPECT_EQ(item.common.progress, 100);
    EXPECT_EQ(item.common.savedPercentText, SavedOf(item.settings.sourcePath, output));
    EXPECT_EQ(item.common.outputSizeText, SizeOf(output));
  }
  std::vector<std::string> messages = MessageTexts();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), kBusyMessage), refusedDeletes);
  EXPECT_EQ(messages.back(), kDoneMessage);
  EXPECT_EQ(WorkState.Get(), kWorkIdle);
}

TEST_F(BatchTest, TheOutputFolderButtonShowsTheChosenFolderAndCancelEmptiesIt) {
  XAuto_QueuePathAnswer(XAUTO_FOLDER_BROWSER, W(scratch.path() + "/").c_str());
  XAuto_Click(Element(kChooseFolderButton));
  WaitIdle();
  EXPECT_EQ(RichEditText(Element(kOutputFolderEdit)), scratch.path());
  EXPECT_TRUE(XAuto_IsChecked(Element(kOutputFolderRadio)));
  EXPECT_FALSE(XAuto_IsChecked(Element(kSameFolderCheck)));
  int browser = XAuto_GetDialogCount() - 1;
  EXPECT_EQ(XAuto_GetDialogValue(browser, XAUTO_FIELD_KIND), XAUTO_FOLDER_BROWSER);
  char16_t title[64] = {};
  XAuto_GetDialogText(browser, XAUTO_FIELD_CAPTION, title, 64);
  EXPECT_EQ(A(title), "请选择输出文件目录");
  EXPECT_EQ(XAuto_GetDialogValue(browser, XAUTO_FIELD_FLAGS), FALSE);  // folders only

  // The batch sends the results into the chosen folder.
  ScratchFolder sources;
  ASSERT_TRUE(MakePicture(sources / "p.png", "64x48"));
  ChoosePage(2);
  AppendItems(ImageFamily(), {NewItem(sources / "p.png", NewImageItem)});
  PressStart();
  WaitForBatchEnd();
  EXPECT_EQ(ImageTaskList.ItemAt(1)->settings.outputPath, scratch / "p_new.jpg");
  EXPECT_GT(platform::FileSize(scratch / "p_new.jpg"), 0);

  XAuto_QueuePathAnswer(XAUTO_FOLDER_BROWSER, u"");
  XAuto_Click(Element(kChooseFolderButton));
  WaitIdle();
  EXPECT_EQ(RichEditText(Element(kOutputFolderEdit)), "");
  EXPECT_TRUE(XAuto_IsChecked(Element(kOutputFolderRadio)));
}

}  // namespace
}  // namespace zuvola::tasks_test

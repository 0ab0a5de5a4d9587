/*
 * Tests the shared task state: the video, image and PDF item lists, the page name, the work state
 * and the panel working copies that Load an item and later ChangeAndWriteBack into its list entry.
 * Every test runs between two ResetTaskState calls, since all of this state is global. Lists count
 * positions from 1, keep their own copy of each appended item and take changes by position through
 * UpdateAt. The write-back finds its entry by item id, so it fails once that item is gone or when
 * none was loaded; otherwise it keeps a batch's results and row id and puts back the panel's
 * settings and check flag. The last two tests drive the lists and the work state from several
 * threads at once.
 */
#include <gtest/gtest.h>

#include <thread>

#include "common/text_helpers.h"
#include "tasks/task_state.h"

namespace zuvola {
namespace {

// Gives each video a fresh id and fixed settings, a 720 by 480 resolution among them, that later
// checks compare against.
VideoItem NewVideo(const std::string& path) {
  VideoItem item;
  item.common.displayName = FileNameFromPath(path, true);
  item.common.itemId = NewItemId();
  item.common.statusText = "等待压缩";
  item.settings.sourcePath = path;
  item.settings.resolution = {"720", "480"};
  item.settings.videoBitrate = "自动";
  return item;
}

class TaskStateTest : public ::testing::Test {
 protected:
  // Resetting on both ends keeps one test's items, page name or work state from reaching the next.
  void SetUp() override { ResetTaskState(); }
  void TearDown() override { ResetTaskState(); }
};

TEST_F(TaskStateTest, StartsEmptyAndAChangeReachesNoItem) {
  EXPECT_EQ(VideoTaskList.Count() + ImageTaskList.Count() + PdfTaskList.Count(), 0);
  EXPECT_EQ(PageState.pageName.Get(), "");
  EXPECT_EQ(WorkState.Get(), "");
  EXPECT_EQ(CurrentImageOptions.Get().common.itemId, "");

  ImageItem image;
  image.common.itemId = NewItemId();
  ImageTaskList.Append(image);
  // No item was loaded, so the copy's empty id matches no entry and the write-back fails; the
  // lambda has still changed the copy (quality 50) while the list entry keeps 0.
  EXPECT_FALSE(CurrentImageOptions.ChangeAndWriteBack(ImageTaskList, [](ImageItem& item) { item.settings.quality = 50; }));
  EXPECT_EQ(ImageTaskList.ItemAt(1)->settings.quality, 0);
  EXPECT_EQ(CurrentImageOptions.Get().settings.quality, 50);
}

TEST_F(TaskStateTest, ItemsAreIndependentCopies) {
  VideoItem built = NewVideo("/v/clip.mp4");
  VideoTaskList.Append(built);
  VideoTaskList.Append(NewVideo("/v/clip.mp4"));
  // Append stored its own copy, so this change leaves the list entry at 720.
  built.settings.resolution.width = "1920";  // the creator's record is not the list's
  EXPECT_EQ(VideoTaskList.ItemAt(1)->settings.resolution.width, "720");
  // Two items built from the same path still get different ids.
  EXPECT_NE(VideoTaskList.ItemAt(1)->common.itemId, VideoTaskList.ItemAt(2)->common.itemId);

  // A write-back through the first item's working copy leaves the second alone.
  CurrentVideoOptions.Load(*VideoTaskList.ItemAt(1));
  // Only the entry whose id the working copy holds takes the new frame rate.
  EXPECT_TRUE(CurrentVideoOptions.ChangeAndWriteBack(VideoTaskList, [](VideoItem& item) { item.settings.frameRate = "30"; }));
  EXPECT_EQ(VideoTaskList.ItemAt(1)->settings.frameRate, "30");
  EXPECT_EQ(VideoTaskList.ItemAt(2)->settings.frameRate, "");
}

TEST_F(TaskStateTest, AWriteBackAfterABatchKeepsTheItemsResultsAndRowId) {
  // The panel loads the item while it waits; a batch then builds and finishes it and a rebuild gives it a new row.
  VideoTaskList.Append(NewVideo("/v/clip.mp4"));
  // The row id is 4 when the panel loads the item; the batch below moves it to 9.
  VideoTaskList.UpdateAt(1, [](VideoItem& item) { item.common.treeItemId = 4; });
  CurrentVideoOptions.Load(*VideoTaskList.ItemAt(1));
  VideoTaskList.UpdateAt(1, [](VideoItem& item) {
    item.toolArguments = " -y -i \"/v/clip.mp4\" \"/out/clip.mp4\"";
    item.settings.outputPath = "/out/clip.mp4";
    item.settings.outputFolder = "/out";
    item.common.statusText = "任务完成";
    item.common.progress = 100;
    item.common.outputSizeText = "1.2 MB";
    item.common.savedPercentText = "40%";
    item.common.treeItemId = 9;
    // Select-all's flag, the output pixels that the resolution box sets and every setting are the panel's: the
    // working copy's come back.
    item.common.checkedFlag = 1;
    item.common.outputPixelsText = "1X1";
    item.settings.frameRate = "60";
  });
  // The write-back keeps the batch's fields (arguments, output path and folder, status, progress,
  // size texts, row id 9) and takes the rest from the copy: the new resolution and pixels, the
  // frame rate "" loaded before the batch and check flag 0.
  ASSERT_TRUE(CurrentVideoOptions.ChangeAndWriteBack(VideoTaskList, [](VideoItem& item) {
    item.settings.resolution = {"1280", "720"};
    item.common.outputPixelsText = "1280X720";
  }));

  VideoItem item = *VideoTaskList.ItemAt(1);
  EXPECT_EQ(item.settings.resolution.width, "1280");
  EXPECT_EQ(item.settings.frameRate, "");
  EXPECT_EQ(item.common.outputPixelsText, "1280X720");
  EXPECT_EQ(item.common.checkedFlag, 0);
  EXPECT_EQ(item.common.treeItemId, 9);
  EXPECT_EQ(item.toolArguments, " -y -i \"/v/clip.mp4\" \"/out/clip.mp4\"");
  EXPECT_EQ(item.settings.outputPath, "/out/clip.mp4");
  EXPECT_EQ(item.settings.outputFolder, "/out");
  EXPECT_EQ(item.common.statusText, "任务完成");
  EXPECT_EQ(item.common.progress, 100);
  EXPECT_EQ(item.common.outputSizeText, "1.2 MB");
  EXPECT_EQ(item.common.savedPercentText, "40%");
}

// Unlike the video case above, the copy's empty output pixels do not overwrite the "640X480" the
// list entry got after the load.
TEST_F(TaskStateTest, APictureKeepsTheOutputPixelsItsBatchMeasuredWhenAPanelChangeComesLater) {
  // A picture's output pixels are what its batch measured in the written file; no picture panel control sets them.
  ImageItem picture;
  picture.common.itemId = "picture";
  picture.common.outputPixelsText = "";
  ImageTaskList.Append(picture);
  CurrentImageOptions.Load(*ImageTaskList.ItemAt(1));
  ImageTaskList.UpdateAt(1, [](ImageItem& item) { item.common.outputPixelsText = "640X480"; });

  ASSERT_TRUE(CurrentImageOptions.ChangeAndWriteBack(ImageTaskList, [](ImageItem& item) { item.settings.quality = 30; }));

  ImageItem item = *ImageTaskList.ItemAt(1);
  EXPECT_EQ(item.settings.quality, 30);
  EXPECT_EQ(item.common.outputPixelsText, "640X480");
}

TEST_F(TaskStateTest, ARemovedItemTakesNoMoreChanges) {
  VideoTaskList.Append(NewVideo("/v/a.mp4"));
  VideoTaskList.Append(NewVideo("/v/b.mp4"));
  CurrentVideoOptions.Load(*VideoTaskList.ItemAt(1));
  // Removing position 1 succeeds and b moves up to position 1.
  ASSERT_TRUE(VideoTaskList.RemoveAt(1));
  EXPECT_EQ(VideoTaskList.ItemAt(1)->common.displayName, "b.mp4");  // later items move up
  // Fails because the loaded item's id is gone, even though position 1 holds b now.
  EXPECT_FALSE(CurrentVideoOptions.ChangeAndWriteBack(VideoTaskList, [](VideoItem& item) { item.settings.aspect = "16:9"; }));
  EXPECT_EQ(VideoTaskList.ItemAt(1)->settings.aspect, "");

  CurrentVideoOptions.Load(*VideoTaskList.ItemAt(1));  // the next load discards the stranded change
  EXPECT_EQ(CurrentVideoOptions.Get().settings.aspect, "");
  // Out-of-range positions fail: removing 5 returns false and position 0 yields nothing, since
  // positions start at 1; an unknown id gives -1.
  EXPECT_FALSE(VideoTaskList.RemoveAt(5));
  EXPECT_FALSE(VideoTaskList.ItemAt(0).has_value());
  EXPECT_EQ(VideoTaskList.FindById("no such id"), -1);
}

TEST_F(TaskStateTest, ListsStayConsistentUnderThreeThreads) {
  // The main window's thread removes and writes back, the welcome window's thread appends, a worker rewrites items
  // by position: no item is ever torn and the count adds up.
  constexpr int kAppends = 2000;
  std::thread welcome([] {
    // Every appended item has quality 75, which no other thread changes, so any other value at the
    // end would show a mixed item.
    for (int i = 0; i < kAppends; ++i) PdfTaskList.Append(PdfItem{"", {.itemId = NewItemId()}, {.quality = 75}});
  });
  std::thread worker([] {
    for (int i = 0; i < kAppends; ++i) {
      // The worker cycles through positions 1 to 7 while the other threads append and remove.
      PdfTaskList.UpdateAt(1 + i % 7, [](PdfItem& item) {
        item.common.statusText = "任务完成";
        item.common.progress = 100;
      });
    }
  });
  int removed = 0;
  for (int i = 0; i < kAppends / 4; ++i) {
    // Only removals that succeed are counted, so the final count must equal the appends minus
    // these.
    if (PdfTaskList.RemoveAt(1)) ++removed;
    if (auto item = PdfTaskList.ItemAt(1)) {
      CurrentPdfOptions.Load(*item);
      CurrentPdfOptions.ChangeAndWriteBack(PdfTaskList, [](PdfItem& copy) { copy.settings.mode = "清晰优先"; });
    }
  }
  welcome.join();
  worker.join();
  EXPECT_EQ(PdfTaskList.Count(), kAppends - removed);
  for (const PdfItem& item : PdfTaskList.Snapshot()) {
    EXPECT_EQ(item.settings.quality, 75);
    // Every id keeps the 36 characters that NewItemId gave it.
    EXPECT_EQ(item.common.itemId.size(), 36u);
  }
}

// Eight threads race to move the work state from idle to busy; CompareAndSet lets exactly one
// succeed and the state ends busy.
TEST_F(TaskStateTest, OnlyOneBatchStartSeesTheIdleState) {
  WorkState.Set(kWorkIdle);
  // Atomic because the winning thread increments it while others may be running.
  std::atomic<int> winners{0};
  std::vector<std::thread> starters;
  for (int i = 0; i < 8; ++i) {
    starters.emplace_back([&] {
      if (WorkState.CompareAndSet(kWorkIdle, kWorkBusy)) ++winners;
    });
  }
  for (std::thread& starter : starters) starter.join();
  EXPECT_EQ(winners, 1);
  EXPECT_EQ(WorkState.Get(), kWorkBusy);
}

}  // namespace
}  // namespace zuvola

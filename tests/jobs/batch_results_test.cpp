// What the workers make of ffmpeg's reports and of an image or PDF job's output file.
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/text_helpers.h"
#include "jobs/batch_results.h"
#include "jobs_test_support.h"

namespace zuvola::testing {
namespace {

// The fraction is dropped: "00:03:21.47" is 3×60+21 = 201. A lone "12" counts as hours, 43200.
// Empty, non-numeric or short fields such as "0:1" give 0.
TEST(TimeTextToSeconds, ReadsTheClocksLayout) {
  struct Case {
    std::string text;
    int seconds;
  } cases[] = {
      {"00:00:40.00", 40}, {"01:02:03", 3723}, {"00:03:21.47", 201}, {"", 0},
      {"N/A bitr", 0},     {"0:1", 0},         {"12", 43200},        {"00:0", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TimeTextToSeconds(c.text), c.seconds) << c.text;
}

// The percent is rounded: 29/30 is 96.7, so 97. A zero duration gives 0, and 41/40 is held at 100.
TEST(ProgressPercent, RoundsToWholePercentWithinZeroAndHundred) {
  struct Case {
    int current, duration, percent;
  } cases[] = {
      {10, 40, 25}, {29, 30, 97}, {29, 100, 29}, {57, 100, 57}, {1, 3, 33}, {2, 3, 67},
      {5, 0, 0},    {0, 40, 0},   {40, 40, 100}, {41, 40, 100},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressPercent(c.current, c.duration), c.percent) << c.current << "/" << c.duration;
}

// The saved share is (source − output) × 100 / source: 2048 KiB to 512 KiB gives 75, and a growth
// of 512 on 1024 gives −50.
TEST(SavedPercentText, TruncatesTowardZero) {
  EXPECT_EQ(SavedPercentText(2048 * 1024, 512 * 1024), "75%");
  EXPECT_EQ(SavedPercentText(1024 * 1024, 1536 * 1024), "-50%");
  EXPECT_EQ(SavedPercentText(3 * 1024, 2 * 1024), "33%");
  EXPECT_EQ(SavedPercentText(0, 1024), "0%");
}

// The source is 2048 KiB and the output 512 KiB, so the end cue must show "512 KB" and "75%".
struct VideoReport : ::testing::Test {
  ScratchFolder scratch;
  JobFiles files{scratch / "in.mp4", scratch / "in_new.mp4"};
  TaskCommon common;
  void SetUp() override {
    ASSERT_TRUE(platform::WriteWholeFile(files.sourcePath, std::string(2048 * 1024, 'v')));
    ASSERT_TRUE(platform::WriteWholeFile(files.outputPath, std::string(512 * 1024, 'o')));
  }
  bool Report(const std::string& status, const std::string& time, const std::string& duration) {
    return TakeInVideoReport(common, files, status, time, duration);
  }
};

TEST_F(VideoReport, FollowsTheClockAndTheEndCueSetsTheResults) {
  EXPECT_TRUE(Report("正常运行", "", ""));
  EXPECT_EQ(common.progress, 0);
  EXPECT_EQ(common.statusText, "正常运行");
  EXPECT_TRUE(Report("正常运行", "00:00:10", "00:00:40.00"));
  EXPECT_EQ(common.progress, 25);
  // A report that changes nothing returns false.
  EXPECT_FALSE(Report("正常运行", "00:00:10", "00:00:40.00"));
  // The end cue sets 100 even though the clock shows only 39 of 40 seconds.
  EXPECT_TRUE(Report("任务完成", "00:00:39", "00:00:40.00"));
  EXPECT_EQ(common.progress, 100);
  EXPECT_EQ(common.statusText, "任务完成");
  EXPECT_EQ(common.outputSizeText, "512 KB");
  EXPECT_EQ(common.savedPercentText, "75%");
  // A finished item takes no further running reports.
  EXPECT_FALSE(Report("正常运行", "00:00:01", "00:00:40.00"));
  EXPECT_EQ(common.statusText, "任务完成");
}

// The clock alone brings the bar to 100 but fills no results; only the end cue adds the size and
// the saved share.
TEST_F(VideoReport, TheEndCueCountsAlsoAfterTheClockReachedTheEnd) {
  Report("正常运行", "00:00:40", "00:00:40.00");
  EXPECT_EQ(common.progress, 100);
  EXPECT_EQ(common.savedPercentText, "");
  EXPECT_TRUE(Report("任务完成", "00:00:40", "00:00:40.00"));
  EXPECT_EQ(common.statusText, "任务完成");
  EXPECT_EQ(common.savedPercentText, "75%");
}

// An empty status, as when the tool cannot be found, overwrites the waiting text and leaves the
// bar at 0.
TEST_F(VideoReport, AMissingToolShowsEmptyAtZero) {
  common.statusText = "等待压缩";
  EXPECT_TRUE(Report("", "", ""));
  EXPECT_EQ(common.statusText, "");
  EXPECT_EQ(common.progress, 0);
}

// Each call starts from progress 10 and old pixels "720X480", so a result shows which fields the
// end wrote.
TEST(TakeInFileJobEnd, AFreshOutputGivesTheResultsAndAnyOtherEndAFailure) {
  ScratchFolder scratch;
  JobFiles files{scratch / "photo.png", scratch / "photo_new.png"};
  ASSERT_TRUE(MakePicture(files.sourcePath, "64x48"));
  auto end = [&](const FileStamp& before) {
    TaskCommon common;
    common.progress = 10;
    common.outputPixelsText = "720X480";
    TakeInFileJobEnd(common, files, before);
    return common;
  };

  TaskCommon missing = end(StampOfFile(files.outputPath));
  EXPECT_EQ(missing.statusText, "压缩失败");
  EXPECT_EQ(missing.progress, 0);
  EXPECT_EQ(missing.savedPercentText, "未知");
  EXPECT_EQ(missing.outputSizeText, "未知");

  ASSERT_TRUE(platform::WriteWholeFile(files.outputPath, ""));
  // An empty output fails even against a blank stamp.
  EXPECT_EQ(end(FileStamp{}).statusText, "压缩失败");

  FileStamp before = StampOfFile(files.outputPath);
  // Copying the source gives a changed stamp and equal sizes: the pixels are read as 64X48 and the
  // saved share is 0%.
  ASSERT_EQ(RunProgram("/bin/cp", {"cp", files.sourcePath, files.outputPath}), 0);
  TaskCommon written = end(before);
  EXPECT_EQ(written.statusText, "压缩完成");
  EXPECT_EQ(written.progress, 100);
  EXPECT_EQ(written.outputPixelsText, "64X48");
  EXPECT_EQ(written.savedPercentText, "0%");
  EXPECT_EQ(written.outputSizeText, FormatSizeText(static_cast<double>(FileSizeInKiB(files.outputPath) * 1024)));

  // The output of an earlier batch, left as it was, is no result of this run.
  EXPECT_EQ(end(StampOfFile(files.outputPath)).statusText, "压缩失败");
}

}  // namespace
}  // namespace zuvola::testing

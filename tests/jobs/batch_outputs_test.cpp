// The files that batches from the real main window leave: a good video is kept whichever ffmpeg wrote it, the items
// of one batch never share an output, a long name is no reason to fail, and a picture of several frames gives one
// output file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "batch_window_support.h"
#include "jobs/converters.h"
#include "pdf_samples.h"
#include "platform/files.h"

namespace zuvola::tasks_test {
namespace {

using testing::RunProgram;

class BatchOutputsTest : public BatchWindowTest {
 protected:
  // A job whose converter is still writing when the user saves a file of his own under the output's name: that file
  // stays as it is, and the result takes the next free name, which the item and its row then show.
  template <typename Item>
  void ExpectAFileMadeDuringTheJobToBeKept(int page, const ListFamily<Item>& family,
                                           Item (*make)(const std::string&, const MeasuredFile&, const std::string&),
                                           const std::string& source, const std::string& output,
                                           const std::string& numbered, const std::string& doneStatus) {
    StandInConverters converters;
    ScratchFolder folder;
    ASSERT_TRUE(platform::WriteWholeFile(folder / source, std::string(4096, 's')));
    ChoosePage(page);
    AppendItems(family, {NewItem(folder / source, make)});
    converters.SetMode("gate");
    PressStart();
    ASSERT_TRUE(WaitUntil([&] { return converters.HasWritten(); }));
    ASSERT_TRUE(platform::WriteWholeFile(folder / output, "saved by the user meanwhile"));
    converters.Release();
    WaitForBatchEnd();

    EXPECT_EQ(Contents(folder / output), "saved by the user meanwhile");
    EXPECT_EQ(Contents(folder / numbered), "a new result");
    EXPECT_EQ(family.list.ItemAt(1)->settings.outputPath, folder / numbered);
    ExpectFinishedRow(family, 1, doneStatus);
    EXPECT_EQ(NamesIn(folder.path()), (std::set<std::string>{source, output, numbered}));
  }
};

TEST_F(BatchOutputsTest, AVideoJobNeverReplacesAFileMadeAtItsOutputNameWhileItRan) {
  ExpectAFileMadeDuringTheJobToBeKept(1, VideoFamily(), NewVideoItem, "v.avi", "v_new.mp4", "v_new (2).mp4",
                                      "任务完成");
}

TEST_F(BatchOutputsTest, AnImageJobNeverReplacesAFileMadeAtItsOutputNameWhileItRan) {
  ExpectAFileMadeDuringTheJobToBeKept(2, ImageFamily(), NewImageItem, "p.png", "p_new.jpg", "p_new (2).jpg",
                                      "压缩完成");
}

// An earlier batch's result added back to the list as a source is compressed as it is: no other row's output takes
// its name, even though this run wrote it.
TEST_F(BatchOutputsTest, AFileOfTheListIsNeverTheOutputOfAnotherRow) {
  StandInConverters converters;
  converters.SetMode("good");
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "p.jpg", std::string(4096, 's')));
  ChoosePage(2);
  AppendItems(ImageFamily(), {NewItem(scratch / "p.jpg", NewImageItem)});
  PressStart();
  WaitForBatchEnd();
  ASSERT_EQ(ImageTaskList.ItemAt(1)->settings.outputPath, scratch / "p_new.jpg");
  struct stat before {};
  ASSERT_EQ(stat((scratch / "p_new.jpg").c_str(), &before), 0);

  AppendItems(ImageFamily(), {NewItem(scratch / "p_new.jpg", NewImageItem)});
  PressStart();
  WaitForBatchEnd();
  EXPECT_EQ(ImageTaskList.ItemAt(1)->settings.outputPath, scratch / "p_new (2).jpg");
  EXPECT_EQ(ImageTaskList.ItemAt(2)->settings.outputPath, scratch / "p_new_new.jpg");
  struct stat after {};
  ASSERT_EQ(stat((scratch / "p_new.jpg").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the source of row 2 was replaced";
  for (int position : {1, 2}) ExpectFinishedRow(ImageFamily(), position, "压缩完成");
  EXPECT_EQ(NamesIn(scratch.path()), (std::set<std::string>{"p.jpg", "p_new.jpg", "p_new (2).jpg", "p_new_new.jpg"}));
}

// A batch first removes from the folder it writes into what a killed run left there (a temporary output and the
// frames beside it, which no process holds), and keeps the file of a job that runs in another process, which holds
// its lock.
TEST_F(BatchOutputsTest, ABatchRemovesStaleTemporaryOutputsOfItsFolderButNoneThatARunningJobHolds) {
  StandInConverters converters;
  converters.SetMode("good");
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "p.png", std::string(4096, 's')));
  for (const char* stale : {".zv-0123abcd.mp4", ".zv-89abcdef.jpg", ".zv-89abcdef-0.jpg"}) {
    ASSERT_TRUE(platform::WriteWholeFile(scratch / stale, "left by a killed run"));
  }
  const std::string held = ".zv-fedcba98.jpg";
  platform::StartedProcess holder = platform::StartProcess(
      {testing::ScriptedTool(), {"tool", "lock:" + scratch / held, "out:locked\\n", "wait"}, "", true});
  ASSERT_NE(holder.processId, 0);
  char answer[16] = {};
  ASSERT_GT(read(holder.outputFd, answer, sizeof answer - 1), 0);
  ASSERT_EQ(std::string(answer), "locked\n");

  ChoosePage(2);
  AppendItems(ImageFamily(), {NewItem(scratch / "p.png", NewImageItem)});
  PressStart();
  WaitForBatchEnd();
  EXPECT_EQ(NamesIn(scratch.path()), (std::set<std::string>{"p.png", "p_new.jpg", held}));
  ExpectFinishedRow(ImageFamily(), 1, "压缩完成");
  platform::EndProcess(holder.processId);
  platform::WaitForExit(holder.processId);
  close(holder.outputFd);
}

TEST_F(BatchOutputsTest, AVideoIsKeptAfterTheClosingLineOfOldAndNewFfmpegWhenFfmpegEndsWell) {
  StandInConverters converters;
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "v.mp4", std::string(4096, 's')));
  ChoosePage(1);
  AppendItems(VideoFamily(), {NewItem(scratch / "v.mp4", NewVideoItem)});
  const std::string output = scratch / "v_new.mp4";

  // What ffmpeg writes, as the scripted tool's steps: the input's duration, a progress line, and the closing summary
  // as ffmpeg 5 writes it (sizes in kB, after the last progress line) or as ffmpeg 6.1 and later do (in KiB, before
  // it, with "time=N/A" after it).
  const std::string duration = "err:  Duration: 00:00:04.00, start: 0.000000, bitrate: 8 kb/s\\n";
  const std::string progress = "err:frame=   50 fps=25 size=       1kB time=00:00:02.00 bitrate=1k speed=2x    \\r";
  const std::string oldEnd =
      "err:frame=  100 fps=25 q=-1.0 Lsize=       1kB time=00:00:04.00 bitrate=1k speed=2x    \\n"
      "video:1kB audio:1kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 1.2%\\n";
  const std::string newEnd =
      "err:[out#0/mp4 @ 0x5618b4538000] video:1KiB audio:1KiB subtitle:0KiB other streams:0KiB global headers:0KiB "
      "muxing overhead: 1.2%\\nframe=  100 fps=25 q=-1.0 Lsize=       1KiB time=00:00:04.00 bitrate=1k speed=2x    \\n"
      "frame=  100 fps=25 q=-1.0 Lsize=       1KiB time=N/A bitrate=N/A speed=N/A    \\n";
  const std::string writes = "writelast:a new result";
  struct Case {
    const char* what;
    std::vector<std::string> steps;
    bool endsWell;
  } cases[] = {
      {"ffmpeg 7", {writes, duration, progress, newEnd, "exit:0"}, true},
      {"ffmpeg 5", {writes, duration, progress, oldEnd, "exit:0"}, true},
      {"ffmpeg 7 exiting with an error after its summary", {writes, duration, progress, newEnd, "exit:1"}, false},
      {"ffmpeg 7 writing nothing", {duration, progress, newEnd, "exit:0"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(output.c_str());
    converters.SetSteps(c.steps);
    PressStart();
    WaitForBatchEnd();
    if (c.endsWell) {
      EXPECT_EQ(Contents(output), "a new result");
      ExpectFinishedRow(VideoFamily(), 1, "任务完成");
      EXPECT_EQ(NamesIn(scratch.path()), (std::set<std::string>{"v.mp4", "v_new.mp4"}));
    } else {
      ExpectRow(VideoFamily(), 1, "0", "压缩失败", "未知", "未知");
      EXPECT_EQ(NamesIn(scratch.path()), std::set<std::string>{"v.mp4"});
    }
  }
}

TEST_F(BatchOutputsTest, RowsOfOneBatchThatMapToOneOutputNameEachGetAFileOfTheirOwn) {
  // One picture added twice, to two sizes.
  ASSERT_TRUE(MakePicture(scratch / "p.png"));
  ImageItem small = NewItem(scratch / "p.png", NewImageItem);
  small.settings.resolution = {"160", "120"};
  ImageItem large = NewItem(scratch / "p.png", NewImageItem);
  large.settings.resolution = {"640", "480"};
  ChoosePage(2);
  AppendItems(ImageFamily(), {small, large});
  // A clip beside another of the same name and another type.
  ASSERT_TRUE(MakeClip(scratch / "a.mp4", 1, "320x240"));
  ASSERT_TRUE(MakeClip(scratch / "a.mov", 3, "320x240"));
  ChoosePage(1);
  AppendItems(VideoFamily(), {NewItem(scratch / "a.mp4", NewVideoItem), NewItem(scratch / "a.mov", NewVideoItem)});

  // A second batch over the same items writes over their own results again, under the same names.
  for (int batch = 1; batch <= 2; ++batch) {
    SCOPED_TRACE("batch " + std::to_string(batch));
    ChoosePage(2);
    PressStart();
    WaitForBatchEnd();
    ChoosePage(1);
    PressStart();
    WaitForBatchEnd();

    EXPECT_EQ(ImageTaskList.ItemAt(1)->settings.outputPath, scratch / "p_new.jpg");
    EXPECT_EQ(ImageTaskList.ItemAt(2)->settings.outputPath, scratch / "p_new (2).jpg");
    EXPECT_EQ(ImageTaskList.ItemAt(1)->common.outputPixelsText, "160X120");
    EXPECT_EQ(ImageTaskList.ItemAt(2)->common.outputPixelsText, "640X480");
    EXPECT_EQ(VideoTaskList.ItemAt(1)->settings.outputPath, scratch / "a_new.mp4");
    EXPECT_EQ(VideoTaskList.ItemAt(2)->settings.outputPath, scratch / "a_new (2).mp4");
    for (int position : {1, 2}) {
      ExpectFinishedRow(ImageFamily(), position, "压缩完成");
      ExpectFinishedRow(VideoFamily(), position, "任务完成");
    }
    EXPECT_EQ(NamesIn(scratch.path()), (std::set<std::string>{"p.png", "p_new.jpg", "p_new (2).jpg", "a.mp4", "a.mov",
                                                               "a_new.mp4", "a_new (2).mp4"}));
  }
}

TEST_F(BatchOutputsTest, ASourceWhoseOutputNameIsLegalCompressesOnEveryPageHoweverLongItsName) {
  // 80 Chinese characters and two letters: each output's name, "<name>_new.<ext>", is 250 bytes, 5 under the file
  // system's limit.
  std::string name;
  for (int i = 0; i < 80; ++i) name += "长";
  name += "ab";
  ASSERT_EQ((name + "_new.mp4").size(), 250u);
  ASSERT_TRUE(MakeClip(scratch / (name + ".mp4"), 1, "160x120"));
  ASSERT_TRUE(MakePicture(scratch / (name + ".png"), "64x48"));
  ASSERT_TRUE(platform::WriteWholeFile(scratch / (name + ".pdf"), testing::ImagePdf(300, 300)));

  ChoosePage(1);
  AppendItems(VideoFamily(), {NewItem(scratch / (name + ".mp4"), NewVideoItem)});
  PressStart();
  WaitForBatchEnd();
  ChoosePage(2);
  AppendItems(ImageFamily(), {NewItem(scratch / (name + ".png"), NewImageItem)});
  PressStart();
  WaitForBatchEnd();
  ChoosePage(3);
  AppendItems(PdfFamily(), {NewItem(scratch / (name + ".pdf"), NewPdfItem)});
  PressStart();
  WaitForBatchEnd();

  EXPECT_EQ(VideoTaskList.ItemAt(1)->settings.outputPath, scratch / (name + "_new.mp4"));
  ExpectFinishedRow(VideoFamily(), 1, "任务完成");
  EXPECT_EQ(ImageTaskList.ItemAt(1)->settings.outputPath, scratch / (name + "_new.jpg"));
  ExpectFinishedRow(ImageFamily(), 1, "压缩完成");
  EXPECT_EQ(PdfTaskList.ItemAt(1)->settings.outputPath, scratch / (name + "_new.pdf"));
  ExpectFinishedRow(PdfFamily(), 1, "压缩完成");
  EXPECT_EQ(NamesIn(scratch.path()).size(), 6u);
}

// Each job makes the temporary output its converter writes only as it starts, and removes it as it ends, whatever
// its end: at no time does the batch hold more of them than it runs jobs (one), and its failed jobs leave none.
TEST_F(BatchOutputsTest, OnlyTheRunningJobHoldsATemporaryOutputAndFailedJobsLeaveNone) {
  constexpr int kPictures = 30;
  StandInConverters converters;
  converters.SetMode("count");
  std::vector<ImageItem> items;
  std::set<std::string> expectedNames;
  for (int i = 1; i <= kPictures; ++i) {
    std::string name = "p" + std::to_string(i);
    ASSERT_TRUE(platform::WriteWholeFile(scratch / (name + ".png"), std::string(4096, 's')));
    items.push_back(NewItem(scratch / (name + ".png"), NewImageItem));
    expectedNames.insert(name + ".png");
    if (i % 3 != 0) expectedNames.insert(name + "_new.jpg");  // every third converter fails
  }
  ChoosePage(2);
  AppendItems(ImageFamily(), items);
  auto temporaryOutputs = [&] {
    std::set<std::string> names = NamesIn(scratch.path());
    return std::count_if(names.begin(), names.end(), [](const std::string& name) { return name.starts_with(".zv-"); });
  };

  PressStart();
  long most = 0;
  while (RunningBatchWorkers() > 0) most = std::max(most, static_cast<long>(temporaryOutputs()));
  WaitForBatchEnd();

  std::string eachFoundOne;
  for (int i = 0; i < kPictures; ++i) eachFoundOne += "1\n";
  EXPECT_EQ(converters.TemporaryOutputCounts(), eachFoundOne);
  EXPECT_LE(most, 1);
  EXPECT_EQ(NamesIn(scratch.path()), expectedNames);
  ExpectRow(ImageFamily(), 3, "0", "压缩失败", "未知", "未知");
  EXPECT_EQ(Contents(scratch / "p4_new.jpg"), "a new result");
}

// A picture of three frames, as ImageMagick makes it.
bool MakeAnimation(const std::string& path) {
  return RunProgram(ConverterPath(Converter::Magick),
                    {"convert", "-size", "64x48", "xc:red", "xc:green", "xc:blue", "gif:" + path}) == 0;
}

// The number of frames ImageMagick reads from a picture file.
int FramesOf(const std::string& path) {
  std::string listing;
  if (RunProgram(ConverterPath(Converter::Magick), {"convert", path, "-format", "%s\\n", "info:"}, &listing) != 0) {
    return -1;
  }
  return static_cast<int>(std::count(listing.begin(), listing.end(), '\n'));
}

TEST_F(BatchOutputsTest, AnAnimationWrittenAsJpgOrPngTakesItsFirstFrameAndWrittenUnchangedKeepsThemAll) {
  ASSERT_TRUE(MakeAnimation(scratch / "anim.gif"));
  ASSERT_EQ(FramesOf(scratch / "anim.gif"), 3);
  std::vector<ImageItem> items;
  for (const char* format : {"JPG", "PNG", "格式不变"}) {
    items.push_back(NewItem(scratch / "anim.gif", NewImageItem));
    items.back().settings.format = format;
  }
  ChoosePage(2);
  AppendItems(ImageFamily(), items);
  PressStart();
  WaitForBatchEnd();

  const char* outputs[] = {"anim_new.jpg", "anim_new.png", "anim_new.gif"};
  for (int position = 1; position <= 3; ++position) {
    SCOPED_TRACE(outputs[position - 1]);
    std::string output = scratch / outputs[position - 1];
    EXPECT_EQ(ImageTaskList.ItemAt(position)->settings.outputPath, output);
    ExpectFinishedRow(ImageFamily(), position, "压缩完成");
    EXPECT_EQ(FramesOf(output), position == 3 ? 3 : 1);
  }
  EXPECT_EQ(NamesIn(scratch.path()),
            (std::set<std::string>{"anim.gif", "anim_new.jpg", "anim_new.png", "anim_new.gif"}));
}

}  // namespace
}  // namespace zuvola::tasks_test

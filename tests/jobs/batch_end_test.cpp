// A batch of the real program ended in the middle in each way a program is ended: its close button; SIGTERM, SIGHUP
// and SIGINT, by which a session's end, a shutdown, a task manager or the terminal ask it to end; and SIGKILL. The
// program runs from a program folder of its own, with the real converters.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "jobs_test_support.h"
#include "platform/files.h"
#include "platform/process.h"
#include "shell_harness.h"

namespace zuvola::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 30;

// The hidden temporary outputs in the folder and below it.
std::vector<std::string> TemporaryOutputsIn(const std::string& folder) {
  std::vector<std::string> found;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".zv-")) found.push_back(entry.path().string());
  }
  return found;
}

// A long clip and a picture, made once for all the batches of a test.
class BatchEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Long enough that its ffmpeg still runs when the program is ended.
    ASSERT_TRUE(MakeClip(made_ / "long clip.mp4", 120, "160x120"));
    ASSERT_TRUE(MakePicture(made_ / "cover.png", "1200x900"));
  }

  // Fills media for a batch: the clip, or the picture as "cover.png" and under 29 more names in "pictures".
  void LayOut(const std::string& batch, const ScratchFolder& media) {
    if (batch == "video") {
      fs::create_hard_link(made_ / "long clip.mp4", media / "long clip.mp4");
      return;
    }
    fs::create_hard_link(made_ / "cover.png", media / "cover.png");
    fs::create_directory(media / "pictures");
    for (int i = 2; i <= kPictures; ++i) {
      fs::create_hard_link(made_ / "cover.png", media / ("pictures/p" + std::to_string(i) + ".png"));
    }
  }

  // Starts the program, leaves a batch running and ends the program with the signal once the driver has reported
  // the running converter (0: the driver closes the main window instead). Returns the run and the converter's id.
  shell_test::ShellRun RunAndEnd(const std::string& batch, const ScratchFolder& media, int signal, int& converter) {
    LayOut(batch, media);
    shell_test::ProgramFolder program("", false, "jobs_batch_end_driver");
    shell_test::ShellRun run = program.Run(media.path(), batch + (signal == 0 ? " close" : ""), true, 120, signal);
    converter = std::atoi(run.findings["converter"].c_str());
    EXPECT_TRUE(run.finished) << ::testing::PrintToString(run.findings);
    EXPECT_EQ(run.findings["items"], batch == "video" ? "1" : std::to_string(kPictures));
    EXPECT_GT(converter, 0);
    EXPECT_TRUE(run.ended);
    return run;
  }

  // Ends a converter that a failed test left running.
  static void EndLeftOver(int converter) {
    if (converter > 0 && platform::ProcessIsRunning(converter)) platform::EndProcess(converter);
  }

  ScratchFolder made_;
};

struct Ending {
  const char* name;
  int signal;  // 0 for the close button
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class EndedAsByTheCloseButton : public BatchEndTest, public ::testing::WithParamInterface<Ending> {};

// The converter is ended and awaited before the program ends, so it is gone by then; the temporary output of its
// job goes with it, and the jobs after it never make theirs.
TEST_P(EndedAsByTheCloseButton, NoConverterRunsOnAndNoTemporaryOutputStays) {
  for (const std::string batch : {"video", "pictures"}) {
    SCOPED_TRACE(batch);
    ScratchFolder media;
    int converter = 0;
    shell_test::ShellRun run = RunAndEnd(batch, media, GetParam().signal, converter);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(platform::ProcessIsRunning(converter));
    EXPECT_EQ(TemporaryOutputsIn(media.path()), std::vector<std::string>{});
    EndLeftOver(converter);
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, EndedAsByTheCloseButton,
                         ::testing::Values(Ending{"CloseButton", 0}, Ending{"SIGTERM", SIGTERM},
                                           Ending{"SIGHUP", SIGHUP}, Ending{"SIGINT", SIGINT}),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// Nothing of the program runs after SIGKILL: the system ends its ffmpeg. Only the running job held a temporary output.
TEST_F(BatchEndTest, TheFfmpegOfAProgramKilledDuringAVideoBatchEndsWithIt) {
  ScratchFolder media;
  int converter = 0;
  shell_test::ShellRun run = RunAndEnd("video", media, SIGKILL, converter);
  EXPECT_EQ(run.exitCode, 128 + SIGKILL);
  for (int i = 0; i < 300 && platform::ProcessIsRunning(converter); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(platform::ProcessIsRunning(converter)) << "ffmpeg ran on after the program was killed";
  EXPECT_LE(TemporaryOutputsIn(media.path()).size(), 1u);
  EndLeftOver(converter);
}

}  // namespace
}  // namespace zuvola::testing

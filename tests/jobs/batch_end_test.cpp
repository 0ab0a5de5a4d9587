// A batch of the real program ended in the middle in each way a program is ended: its close button; SIGTERM, SIGHUP
// and SIGINT, by which a session's end, a shutdown, a task manager or the terminal ask it to end; and SIGKILL. The
// program runs from a program folder of its own, with the real converters.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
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
  // atDone, when given, runs then instead (the program is left to end by what it does).
  shell_test::ShellRun RunAndEnd(const std::string& batch, const ScratchFolder& media, int signal, int& converter,
                                 const std::function<void()>& atDone = {}) {
    LayOut(batch, media);
    shell_test::ProgramFolder program("", false, "jobs_batch_end_driver");
    const bool close = signal == 0 && !atDone;
    // The driver waits up to a generous time for each of its five steps; the run as a whole gets longer than all of
    // them together, so that a run that is only slow is not ended as hung.
    shell_test::ShellRun run =
        program.Run(media.path(), batch + (close ? " close" : ""), true, 6 * kGenerousSeconds, signal, atDone);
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
// job goes with it, and the jobs after it never make theirs. The close button ends the program with exit code 0; a
// signal ends it, once all is cleaned up, as that signal's default action does, so that whoever started it can tell
// an interrupted run from a finished one.
TEST_P(EndedAsByTheCloseButton, NoConverterRunsOnAndNoTemporaryOutputStays) {
  for (const std::string batch : {"video", "pictures"}) {
    SCOPED_TRACE(batch);
    ScratchFolder media;
    int converter = 0;
    const int signal = GetParam().signal;
    shell_test::ShellRun run = RunAndEnd(batch, media, signal, converter);
    EXPECT_EQ(run.exitCode, signal == 0 ? 0 : 128 + signal);
    EXPECT_FALSE(platform::ProcessIsRunning(converter));
    EXPECT_EQ(TemporaryOutputsIn(media.path()), std::vector<std::string>{});
    EndLeftOver(converter);
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, EndedAsByTheCloseButton,
                         ::testing::Values(Ending{"CloseButton", 0}, Ending{"SIGTERM", SIGTERM},
                                           Ending{"SIGHUP", SIGHUP}, Ending{"SIGINT", SIGINT}),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// The welcome window's add used while the main window is still being built: the main window shows only once it is
// whole, so the folder add and the start that follow on it are not lost and the batch runs.
TEST_F(BatchEndTest, AnAddBeforeTheMainWindowIsBuiltLosesNoClick) {
  ScratchFolder media;
  int converter = 0;
  RunAndEnd("pictures late main", media, SIGTERM, converter);
  EndLeftOver(converter);
}

// A virtual X server of the test's own, started with the first free display number, which it reports itself. It never
// resets, for a program that connects just as the last other client leaves would be dropped by the reset.
class OwnXServer {
 public:
  OwnXServer() {
    platform::ProcessStart start;
    start.executable = "/usr/bin/Xvfb";
    start.arguments = {"Xvfb", "-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset"};
    start.captureOutput = true;
    start.noInput = true;
    platform::StartedProcess started = platform::StartProcess(start);
    processId_ = started.processId;
    if (processId_ == 0) return;
    // The number arrives on a line of its own once the server takes connections; its other output is passed over.
    std::string pending;
    char byte = 0;
    while (read(started.outputFd, &byte, 1) == 1) {
      if (byte != '\n') {
        pending += byte;
        continue;
      }
      if (!pending.empty() && pending.find_first_not_of("0123456789") == std::string::npos) {
        display_ = ":" + pending;
        break;
      }
      pending.clear();
    }
    outputFd_ = started.outputFd;
  }
  ~OwnXServer() {
    End();
    if (outputFd_ >= 0) close(outputFd_);
  }

  const std::string& Display() const { return display_; }

  // Ends the server as a session's end does.
  void End() {
    if (processId_ == 0) return;
    kill(processId_, SIGTERM);
    platform::WaitForExit(processId_);
    processId_ = 0;
  }

 private:
  int processId_ = 0;
  int outputFd_ = -1;
  std::string display_;
};

// Sets an environment variable for the programs the test starts, and puts back what was there.
class EnvironmentSetting {
 public:
  EnvironmentSetting(const char* name, const std::string& value) : name_(name) {
    if (const char* before = std::getenv(name)) before_ = before;
    setenv(name, value.c_str(), 1);
  }
  ~EnvironmentSetting() {
    if (before_) {
      setenv(name_, before_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> before_;
};

// The display goes away in the middle of a batch (its X server ends, as at a logout): the program ends through its
// close path all the same, with no converter left running and no temporary output left behind, and with exit code 1,
// as an X program whose display is lost ends.
TEST_F(BatchEndTest, TheDisplayEndingInTheMiddleOfABatchEndsTheProgramAsItsClose) {
  for (const std::string batch : {"video", "pictures"}) {
    SCOPED_TRACE(batch);
    OwnXServer server;
    ASSERT_FALSE(server.Display().empty());
    EnvironmentSetting display("DISPLAY", server.Display());
    EnvironmentSetting qtPlatform("QT_QPA_PLATFORM", "xcb");
    ScratchFolder media;
    int converter = 0;
    shell_test::ShellRun run = RunAndEnd(batch, media, 0, converter, [&] { server.End(); });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(platform::ProcessIsRunning(converter));
    EXPECT_EQ(TemporaryOutputsIn(media.path()), std::vector<std::string>{});
    EndLeftOver(converter);
  }
}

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

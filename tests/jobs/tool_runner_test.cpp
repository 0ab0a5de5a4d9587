// The runner against a scripted stand-in converter: what reaches the callback and the log, in which order.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <set>
#include <thread>

#include "jobs/job_outputs.h"
#include "jobs/tool_runner.h"
#include "jobs_test_support.h"
#include "platform/command_line.h"
#include "platform/files.h"
#include "../support/waiting.h"

namespace zuvola::testing {
namespace {

// The command line for the scripted tool: an empty program name, then each step as one argument.
std::string Script(const std::vector<std::string>& steps) {
  std::string line;
  for (const std::string& step : steps) line += " " + platform::QuoteArgument(step);
  return line;
}

struct ScriptRun {
  Recorder recorder;
  std::string log;
  int processId = -1;
};

// The pipes this process holds open, as the system names them ("pipe:[inode]").
std::set<std::string> OpenPipes() {
  std::set<std::string> pipes;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (target.starts_with("pipe:")) pipes.insert(target);
  }
  return pipes;
}

ScriptRun RunScript(const std::vector<std::string>& steps, int itemIndex = 3) {
  ScriptRun run;
  RunToolWithPipe(ScriptedTool(), itemIndex, Script(steps), run.recorder.Callback(), &run.processId, &run.log);
  return run;
}

TEST(RunToolWithPipe, ReportsEveryChunkInOrderWithTheRunsCues) {
  ScriptRun run = RunScript({
      "err:Input #0, mov\\n  Duration: 00:00:05.00, start: 0.000000, bitrate: 9 kb/s\\n",
      "err:frame=  1 time=00:00:01.20 bitrate=1k speed=1x    \\r",
      "err:[aac] note\\n",
      "err:frame=  9 time=00:00:04.96 bitrate=1k speed=1x    \\r",
      "err:video:9kB audio:1kB global headers:0kB muxing overhead: 1%\\n",
  });
  const std::string duration = "00:00:05.00";
  std::vector<Report> expected = {
      {3, "正常运行", "", duration},
      {3, "正常运行", "00:00:01", duration},
      {3, "正常运行", "00:00:01", duration},
      {3, "正常运行", "00:00:04", duration},
      {3, "任务完成", "00:00:04", duration},
  };
  EXPECT_EQ(run.recorder.reports, expected);
  EXPECT_GT(run.processId, 0);
  EXPECT_EQ(run.log,
            "Input #0, mov\r\n  Duration: 00:00:05.00, start: 0.000000, bitrate: 9 kb/s\r\n\r\n"
            "frame=  1 time=00:00:01.20 bitrate=1k speed=1x    \r\n"
            "[aac] note\r\n\r\n"
            "frame=  9 time=00:00:04.96 bitrate=1k speed=1x    \r\n"
            "video:9kB audio:1kB global headers:0kB muxing overhead: 1%\r\n\r\n");
}

TEST(RunToolWithPipe, ACueSplitAcrossTwoReadsIsFoundWhileEachReadIsReported) {
  // Each step arrives in a read of its own; the first duration found stays.
  ScriptRun split = RunScript({"out:  Dura", "out:tion: 00:00:05.00, start: 0", "out:Duration: 00:00:09.00, start: 0"});
  ASSERT_EQ(split.recorder.reports.size(), 3u);
  EXPECT_EQ(split.recorder.reports[0].duration, "");
  EXPECT_EQ(split.recorder.reports[1].duration, "00:00:05.00");
  EXPECT_EQ(split.recorder.reports[2].duration, "00:00:05.00");

  // One write longer than a read: the first read ends after "tim", the second read completes the cue.
  ScriptRun cut = RunScript({"out:" + std::string(1020, 'a') + "time=00:00:07"});
  ASSERT_EQ(cut.recorder.reports.size(), 2u);
  EXPECT_EQ(cut.recorder.reports[0].time, "");
  EXPECT_EQ(cut.recorder.reports[1].time, "00:00:07");
  EXPECT_EQ(cut.log, std::string(1020, 'a') + "tim\r\ne=00:00:07\r\n");
}

TEST(RunToolWithPipe, AReadEndsAtItsFirstZeroByteAndAnEmptyChunkIsNotReported) {
  ScriptRun run = RunScript({"out:abc\\0Duration: 00:00:01.00, start: 0", "out:\\0xyz", "out:time=00:00:02"});
  std::vector<Report> expected = {{3, "正常运行", "", ""}, {3, "正常运行", "00:00:02", ""}};
  EXPECT_EQ(run.recorder.reports, expected);
  EXPECT_EQ(run.log, "abc\r\ntime=00:00:02\r\n");
}

TEST(RunToolWithPipe, EveryByteWrittenBeforeTheEndIsReportedWithOrWithoutACallback) {
  // Written in one go just before the tool ends: three reads' worth, most of it still in the pipe at the end.
  std::string burst;
  for (int i = 0; burst.size() < 2900; ++i) burst += "line " + std::to_string(i) + "|";
  std::vector<std::string> steps = {"quick:" + burst, "exit:0"};

  ScriptRun withCallback = RunScript(steps);
  std::string joined;
  for (std::size_t at = 0; at < withCallback.log.size();) {
    std::size_t end = withCallback.log.find("\r\n", at);
    joined += withCallback.log.substr(at, end - at);
    at = end + 2;
  }
  EXPECT_EQ(joined, burst);
  EXPECT_EQ(withCallback.recorder.reports.size(), 3u);

  std::string log;
  RunToolWithPipe(ScriptedTool(), 1, Script(steps), nullptr, nullptr, &log);
  EXPECT_EQ(log, withCallback.log);
}

TEST(RunToolWithPipe, ReturnsWhenTheToolEndsEvenIfItLeftAProcessHoldingThePipe) {
  ScriptRun run = RunScript({"hold:30000", "quick:last words"});
  ASSERT_EQ(run.log.find("holder="), 0u) << run.log;
  int holder = std::stoi(run.log.substr(7));
  EXPECT_NE(run.log.find("last words"), std::string::npos);
  // The runner came back while the left-behind process still ran.
  EXPECT_TRUE(platform::ProcessIsRunning(holder));
  platform::EndProcess(holder);
}

TEST(RunToolWithPipe, GivesTheLinesFirstTokenAsProgramNameAndRunsInTheToolsFolder) {
  ScriptRun run;
  RunToolWithPipe(ScriptedTool(), 1, "convert args cwd \"two words\" \"\" \"q\\\"uote\"", nullptr, nullptr, &run.log);
  EXPECT_EQ(run.log, "[convert]\r\n[args]\r\n[cwd]\r\n[two words]\r\n[]\r\n[q\"uote]\r\n\r\n" +
                         std::string(ZUVOLA_TEST_BIN_DIR) + "\r\n\r\n");
}

// The video and PDF lines begin with a blank: the tool then gets its own file name as its program name, and every
// other argument as the line gives it.
TEST(RunToolWithPipe, GivesTheToolItsOwnNameWhenTheLinesProgramNameIsEmpty) {
  for (const char* line : {" args \"\" -y", "\"\" args \"\" -y"}) {
    SCOPED_TRACE(line);
    ScriptRun run;
    RunToolWithPipe(ScriptedTool(), 1, line, nullptr, nullptr, &run.log);
    EXPECT_EQ(run.log, "[jobs_test_tool]\r\n[args]\r\n[]\r\n[-y]\r\n\r\n");
  }
}

TEST(RunToolWithPipe, GivesTheToolNoStandardInput) {
  // The runner's own standard input holds text, as a terminal would; the tool must not see it.
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(write(input[1], "typed", 5), 5);
  close(input[1]);
  int savedInput = dup(0);
  dup2(input[0], 0);
  close(input[0]);
  std::string log;
  RunToolWithPipe(ScriptedTool(), 1, Script({"in"}), nullptr, nullptr, &log);
  dup2(savedInput, 0);
  close(savedInput);
  EXPECT_EQ(log, "in=\r\n\r\n");
}

TEST(RunToolWithPipe, AMissingToolIsReportedOnceWithEmptyTexts) {
  ScratchFolder scratch;
  ScriptRun run;
  run.log = "old";
  RunToolWithPipe(scratch / "ffmpeg", 5, " -i x", run.recorder.Callback(), &run.processId, &run.log);
  EXPECT_EQ(run.log, scratch / "ffmpeg" + " 不存在");
  EXPECT_EQ(run.recorder.reports, (std::vector<Report>{{5, "", "", ""}}));
  EXPECT_EQ(run.processId, 0);
}

TEST(RunToolWithPipe, AToolThatCannotStartIsNotReported) {
  ScratchFolder scratch;
  std::string notExecutable = scratch / "magick";
  ASSERT_TRUE(platform::WriteWholeFile(notExecutable, "#!/bin/sh\necho hi\n"));
  chmod(notExecutable.c_str(), 0644);
  ScriptRun run;
  run.log = "old";
  RunToolWithPipe(notExecutable, 5, "convert a b", run.recorder.Callback(), &run.processId, &run.log);
  EXPECT_EQ(run.log, "");
  EXPECT_TRUE(run.recorder.reports.empty());
  EXPECT_EQ(run.processId, 0);
  EXPECT_TRUE(RunningConverterIds().empty());
}

TEST(EndRunningConverters, EndsTheRunningToolAndTheRunReturns) {
  std::promise<void> started;
  bool signalled = false;
  int processId = 0;
  std::thread runner([&] {
    RunToolWithPipe(
        ScriptedTool(), 1, Script({"out:started", "wait"}),
        [&](int, const std::string&, const std::string&, const std::string&) {
          if (!signalled) started.set_value();
          signalled = true;
        },
        &processId);
  });
  started.get_future().wait();
  std::vector<int> running = RunningConverterIds();
  ASSERT_EQ(running.size(), 1u);
  EndRunningConverters();
  runner.join();
  EXPECT_EQ(running[0], processId);
  EXPECT_TRUE(RunningConverterIds().empty());
  EXPECT_FALSE(platform::ProcessIsRunning(processId));
}

TEST(EndRunningConverters, LeavesThePdfToolToFinish) {
  ScratchFolder scratch;
  std::string pdfTool = scratch / "PdfTool";
  ASSERT_EQ(symlink(ScriptedTool().c_str(), pdfTool.c_str()), 0);
  std::promise<void> started;
  bool signalled = false;
  std::string log;
  std::thread runner([&] {
    RunToolWithPipe(
        pdfTool, 1, Script({"out:started", "sleep:300", "out:finished"}),
        [&](int, const std::string&, const std::string&, const std::string&) {
          if (!signalled) started.set_value();
          signalled = true;
        },
        nullptr, &log);
  });
  started.get_future().wait();
  EndRunningConverters();
  runner.join();
  EXPECT_EQ(log, "started\r\nfinished\r\n");
}

TEST(EndRunningConverters, EndsAToolThatClosedItsOutputAndRunsOn) {
  std::promise<int> started;
  int processId = 0;
  const std::set<std::string> pipesBefore = OpenPipes();
  std::set<std::string> runnersPipe;
  std::thread runner([&] {
    RunToolWithPipe(
        ScriptedTool(), 1, Script({"out:started", "close", "wait"}),
        [&](int, const std::string&, const std::string&, const std::string&) {
          for (const std::string& pipe : OpenPipes()) {
            if (!pipesBefore.contains(pipe)) runnersPipe.insert(pipe);
          }
          started.set_value(processId);
        },
        &processId);
  });
  int tool = started.get_future().get();
  EXPECT_FALSE(runnersPipe.empty());
  // The runner sees the end of the output and closes its end of the pipe; the tool still runs and must stay where
  // it can be ended.
  EXPECT_TRUE(WaitUntil([&] {
    std::set<std::string> open = OpenPipes();
    return std::none_of(runnersPipe.begin(), runnersPipe.end(), [&](const auto& pipe) { return open.contains(pipe); });
  })) << "the runner did not see the end of the output";
  std::vector<int> running = RunningConverterIds();
  EXPECT_EQ(running, std::vector<int>{tool});
  EndRunningConverters();
  if (running.empty()) platform::EndProcess(tool);  // lets the run return when the record lost the tool
  runner.join();
  EXPECT_FALSE(platform::ProcessIsRunning(tool));
}

// At the program's close no converter starts and no temporary output is made after the running ones are ended, so
// a worker going on to its next job in the moment before the process ends leaves nothing behind. The close is for
// good, so it runs in a process of its own.
TEST(EndRunningConverters, AtTheCloseNothingStartsOrIsMadeAfterIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScratchFolder scratch;
  EXPECT_EXIT(
      {
        EndRunningConverters(true);
        int processId = -1;
        RunToolWithPipe(ScriptedTool(), 1, Script({"exit:0"}), nullptr, &processId);
        std::exit(processId == 0 && MakeTemporaryOutput(scratch / "a_new.jpg").empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(platform::ListFolder(scratch.path()).empty());
}

}  // namespace
}  // namespace zuvola::testing

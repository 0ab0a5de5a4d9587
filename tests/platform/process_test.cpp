/*
 * Starts the child program from test_support and checks the process layer end to end: output from
 * stdout and stderr captured through one pipe, arguments passed without a shell, a chosen starting
 * folder, children tied to their parent's life, and processes ended, looked up by name and reaped.
 * A failed start is recognised by a process id of 0. Every test that starts a child successfully
 * waits for it, polls it, reaps it or ends it before returning.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/command_line.h"
#include "platform/paths.h"
#include "test_support.h"
#include "../support/waiting.h"

namespace platform {
namespace {

using testing::ChildProgram;
using testing::ReadAll;
using testing::RunChild;
using testing::ScratchFolder;

TEST(Process, CapturesOutputAndExitCode) {
  std::string output;
  EXPECT_EQ(RunChild({"print", "hello 中文", "7"}, output), 7);
  EXPECT_EQ(output, "hello 中文err");  // stdout and stderr share the one pipe
}

TEST(Process, RunsACommandLineWithHostileArgumentsWithoutAShell) {
  // Each name is quoted with QuoteArgument, so it must reach the child as one unexpanded argument,
  // and the child writes each one back on a line of its own.
  const std::vector<std::string> names = {"-rf", "a \"b\" c", "x\\", "$(echo boom)", "; rm -rf /", "视频 1.mp4"};
  std::string line = " args";
  for (const std::string& name : names) line += " " + QuoteArgument(name);
  // The last argument asks for the output pipe, which is read to its end before waiting so a full
  // pipe cannot stall the child.
  StartedProcess started = StartCommandLine(ChildProgram(), line, {}, true);
  ASSERT_NE(started.processId, 0);
  std::string output = ReadAll(started.outputFd);
  EXPECT_EQ(WaitForExit(started.processId), 0);
  std::string expected;
  for (const std::string& name : names) expected += name + "\n";
  EXPECT_EQ(output, expected);
}

TEST(Process, StartsInTheChosenFolder) {
  ScratchFolder folder;
  StartedProcess started = StartCommandLine(ChildProgram(), "x pwd", folder.path(), true);
  ASSERT_NE(started.processId, 0);
  // The child writes the folder with no line end, so exact equality holds.
  EXPECT_EQ(ReadAll(started.outputFd), folder.path());
  WaitForExit(started.processId);
}

TEST(Process, AStartThatCannotRunLeavesNothingRunning) {
  ScratchFolder folder;
  std::string notExecutable = folder.path() + "/tool";
  ASSERT_TRUE(WriteWholeFile(notExecutable, "plain text"));
  // Clearing the execute bits makes the exec fail even though the file exists.
  chmod(notExecutable.c_str(), 0644);

  for (bool endsWithParent : {false, true}) {
    SCOPED_TRACE(endsWithParent ? "ending with its parent" : "plain");
    for (const std::string& executable : {folder.path() + "/missing", notExecutable}) {
      // The arguments never reach a program; the point is that the executable cannot run.
      ProcessStart start{executable, {"", "-y"}, {}, true};
      start.endsWithParent = endsWithParent;
      StartedProcess started = StartProcess(start);
      // A start that cannot run reports process id 0, no pipe (-1) and a nonzero error code,
      // whether or not it was tied to its parent.
      EXPECT_EQ(started.processId, 0) << executable;
      EXPECT_EQ(started.outputFd, -1);
      EXPECT_NE(started.error, 0);
    }
    // A starting folder that does not exist must also fail the start.
    ProcessStart badFolder{ChildProgram(), {"x", "pwd"}, folder.path() + "/nowhere", true};
    badFolder.endsWithParent = endsWithParent;
    EXPECT_EQ(StartProcess(badFolder).processId, 0);
  }
}

// A child started to end with its parent runs as any other, and goes when its parent is killed, while one started
// plainly runs on.
TEST(Process, AChildThatEndsWithItsParentGoesWhenTheParentIsKilled) {
  ProcessStart tied{ChildProgram(), {"x", "pwd"}, "/", true};
  tied.endsWithParent = true;
  StartedProcess started = StartProcess(tied);
  ASSERT_NE(started.processId, 0);
  EXPECT_EQ(ReadAll(started.outputFd), "/");
  EXPECT_EQ(WaitForExit(started.processId), 0);

  // In tie mode the parent writes both child ids on one line and then sleeps for 60 seconds.
  ProcessStart parentStart{ChildProgram(), {"x", "tie"}, {}, true};
  StartedProcess parent = StartProcess(parentStart);
  ASSERT_NE(parent.processId, 0);
  std::string line;
  char c = 0;
  while (read(parent.outputFd, &c, 1) == 1 && c != '\n') line += c;
  close(parent.outputFd);
  int tiedChild = 0, plainChild = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "%d %d", &tiedChild, &plainChild), 2) << line;
  ASSERT_TRUE(ProcessIsRunning(tiedChild));
  ASSERT_TRUE(ProcessIsRunning(plainChild));

  EXPECT_TRUE(EndProcess(parent.processId));
  // WaitForExit reports death by a signal as 128 plus its number, so 137 means signal 9.
  EXPECT_EQ(WaitForExit(parent.processId), 128 + 9);
  // The tied child dies only after its parent does, so its state is polled rather than checked
  // once.
  EXPECT_TRUE(zuvola::testing::WaitUntil([&] { return !ProcessIsRunning(tiedChild); }));
  EXPECT_TRUE(ProcessIsRunning(plainChild));
  // The plain child belongs to the killed parent, not to this test, so it is ended but not waited
  // for.
  EndProcess(plainChild);
}

TEST(Process, EndsAProcessByIdAndFindsItByName) {
  ScratchFolder folder;
  // A name unique to this process keeps lookups by name from finding another test's copy.
  const std::string path = testing::UniquelyNamedChild(folder, "Sleeper");
  const std::string name = path.substr(path.find_last_of('/') + 1);
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  ProcessStart start{path, {"child", "sleep", "30"}};
  StartedProcess started = StartProcess(start);
  ASSERT_NE(started.processId, 0);
  EXPECT_TRUE(ProcessIsRunning(started.processId));
  EXPECT_EQ(ProcessExecutableName(started.processId), name);

  // The name is matched exactly, or without regard to ASCII case.
  EXPECT_EQ(FindProcessIdByExecutableName(name, true), started.processId);
  EXPECT_EQ(FindProcessIdByExecutableName(upper, false), started.processId);
  // An exact match compares case, so the upper-case name finds nothing.
  EXPECT_EQ(FindProcessIdByExecutableName(upper, true), 0);
  EXPECT_EQ(FindProcessIdByExecutableName("no-such-program-here", false), 0);

  EXPECT_TRUE(EndProcess(started.processId));
  // Until it is reaped the ended child is a zombie, which does not count as running.
  EXPECT_TRUE(zuvola::testing::WaitUntil([&] { return !ProcessIsRunning(started.processId); }));
  EXPECT_EQ(FindProcessIdByExecutableName(name, true), 0);
  EXPECT_EQ(WaitForExit(started.processId), 128 + 9);
}

TEST(Process, KnowsItsOwnIdAndRejectsImpossibleIds) {
  EXPECT_EQ(OwnProcessId(), static_cast<int>(getpid()));
  EXPECT_TRUE(ProcessIsRunning(OwnProcessId()));
  // Ids of 0 and below are refused; with kill() they would address process groups rather than one
  // process.
  EXPECT_FALSE(ProcessIsRunning(0));
  EXPECT_FALSE(ProcessIsRunning(-5));
  EXPECT_FALSE(EndProcess(0));
}

TEST(Process, TryReapReportsAnEndedChild) {
  // Mode print with empty text and code 4 writes only "err" and exits with 4.
  ProcessStart start{ChildProgram(), {"c", "print", "", "4"}};
  StartedProcess started = StartProcess(start);
  ASSERT_NE(started.processId, 0);
  int code = -1;
  // TryReap returns false while the child still runs, so it is polled until it reports the exit
  // code.
  EXPECT_TRUE(zuvola::testing::WaitUntil([&] { return TryReap(started.processId, code); }));
  EXPECT_EQ(code, 4);
}

}  // namespace
}  // namespace platform

// The names a batch writes under: free output names beside the user's files, and the temporary files of the
// converters, put in place or removed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "common/text_helpers.h"
#include "jobs/detail/output_creation_hook.h"
#include "jobs/job_lines.h"
#include "jobs/job_outputs.h"
#include "jobs_test_support.h"
#include "platform/command_line.h"
#include "platform/files.h"

namespace zuvola::testing {
namespace {

std::string Read(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(path, bytes)) << path;
  return bytes;
}

std::set<std::string> NamesIn(const ScratchFolder& folder) {
  std::set<std::string> names;
  for (const platform::FileEntry& entry : platform::ListFolder(folder.path())) names.insert(entry.name);
  return names;
}

TEST(FreeOutputPath, TakesTheFirstNameThatHoldsNoFileOfTheUsersAndNoneThatTheBatchTook) {
  ScratchFolder scratch;
  EXPECT_EQ(FreeOutputPath(scratch / "x_new.pdf"), scratch / "x_new.pdf");

  ASSERT_TRUE(platform::WriteWholeFile(scratch / "x_new.pdf", "the user's own"));
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "x_new (2).pdf", "also the user's"));
  EXPECT_EQ(FreeOutputPath(scratch / "x_new.pdf"), scratch / "x_new (3).pdf");
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "noext_new", "the user's"));
  EXPECT_EQ(FreeOutputPath(scratch / "noext_new"), scratch / "noext_new (2)");

  // A file this run wrote is written again; once the user has changed it, it is the user's.
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "x_new (3).pdf", "a result"));
  RecordWrittenOutput(scratch / "x_new (3).pdf");
  EXPECT_EQ(FreeOutputPath(scratch / "x_new.pdf"), scratch / "x_new (3).pdf");
  // Not when an earlier item of the same batch has taken it, nor a name that holds nothing yet.
  EXPECT_EQ(FreeOutputPath(scratch / "x_new.pdf", {scratch / "x_new (3).pdf", scratch / "x_new (4).pdf"}),
            scratch / "x_new (5).pdf");
  EXPECT_EQ(FreeOutputPath(scratch / "y_new.pdf", {scratch / "y_new.pdf"}), scratch / "y_new (2).pdf");
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "x_new (3).pdf", "edited by the user afterwards"));
  EXPECT_EQ(FreeOutputPath(scratch / "x_new.pdf"), scratch / "x_new (4).pdf");
}

// The file a converter writes: a new empty file beside the output, ".zv-", 8 hexadecimal digits and the output's
// extension.
void ExpectTemporaryFileOf(const std::string& written, const std::string& output) {
  std::string name = FileNameFromPath(written, true);
  std::string extension = FileExtensionOf(output);
  EXPECT_EQ(FolderOfPath(written), FolderOfPath(output));
  EXPECT_TRUE(name.size() == 12 + extension.size() && name.starts_with(".zv-") && name.ends_with(extension) &&
              name.substr(4, 8).find_first_not_of("0123456789abcdef") == std::string::npos)
      << written;
  EXPECT_TRUE(platform::PathExists(written)) << written;
  EXPECT_EQ(platform::FileSize(written), 0) << written;
}

TEST(FreeOutputPath, EveryPagesBuilderTakesTheFreeNameForTheOutputAndTheLine) {
  ScratchFolder scratch;
  for (const char* name : {"x_new.mp4", "x_new.jpg", "x_new.pdf"}) {
    ASSERT_TRUE(platform::WriteWholeFile(scratch / name, "the user's own"));
  }
  const BuilderControls sameFolder{true, ""};
  // The output as the file that the item's line names. The job's converter writes in its place a temporary file,
  // made only when the job starts, for video and image, and the output itself for PDF.
  auto writes = [](const std::string& line, int position) { return platform::SplitCommandLine(line).at(position); };

  // One source twice in one batch, and a source of another type with the same name: each item of the batch takes
  // a name of its own.
  BatchOutputNames batchNames;
  for (const char* source : {"x.avi", "x.avi", "x.mov"}) {
    VideoItem video;
    video.common.displayName = source;
    video.settings = {scratch / source, "", "", "体积优先", "MP4格式", {"720", "480"},
                      "自动", {}, "自动", "自动", "自动", "自动"};
    ConverterLine line = PrepareItem(video, sameFolder, batchNames);
    EXPECT_TRUE(line.writesTemporary);
    EXPECT_EQ(writes(video.toolArguments, 8), video.settings.outputPath);
    EXPECT_EQ(writes(LineWriting(line, scratch / ".zv-0.mp4"), 8), scratch / ".zv-0.mp4");
  }
  EXPECT_EQ(batchNames, (BatchOutputNames{scratch / "x_new (2).mp4", scratch / "x_new (3).mp4",
                                          scratch / "x_new (4).mp4"}));

  batchNames.clear();
  ImageItem image;
  image.common.displayName = "x.png";
  image.settings = {scratch / "x.png", "", "", "普通压缩", "JPG", {"720", "480"}, 75};
  ConverterLine imageLine = PrepareItem(image, sameFolder, batchNames);
  EXPECT_EQ(image.settings.outputPath, scratch / "x_new (2).jpg");
  EXPECT_TRUE(imageLine.writesTemporary);
  EXPECT_EQ(writes(image.toolArguments, 9), image.settings.outputPath);

  PdfItem pdf;
  pdf.common.displayName = "x.pdf";
  pdf.settings = {scratch / "x.pdf", "", "", "普通压缩", 75};
  ConverterLine pdfLine = PrepareItem(pdf, sameFolder, batchNames);
  EXPECT_FALSE(pdfLine.writesTemporary);
  EXPECT_EQ(pdf.settings.outputPath, scratch / "x_new (2).pdf");
  EXPECT_EQ(writes(pdf.toolArguments, 5), scratch / "x_new (2).pdf");
  EXPECT_EQ(LineWriting(pdfLine, pdf.settings.outputPath), pdf.toolArguments);
  // Preparing a batch makes no file.
  EXPECT_EQ(NamesIn(scratch), (std::set<std::string>{"x_new.mp4", "x_new.jpg", "x_new.pdf"}));
}

TEST(MakeTemporaryOutput, MakesANewShortHiddenFileBesideTheOutputWithItsExtension) {
  ScratchFolder scratch;
  // An output whose name is 250 bytes, 5 under the file system's limit.
  std::string longName;
  for (int i = 0; i < 80; ++i) longName += "长";
  longName += "ab_new.mp4";
  ASSERT_EQ(longName.size(), 250u);
  for (const std::string& output : {scratch / "clip 一_new.mp4", scratch / longName, scratch / "noext_new"}) {
    std::string first = MakeTemporaryOutput(output);
    std::string second = MakeTemporaryOutput(output);
    ExpectTemporaryFileOf(first, output);
    ExpectTemporaryFileOf(second, output);
    EXPECT_NE(first, second);
  }
  RemoveUnfinishedOutputs();
  EXPECT_TRUE(NamesIn(scratch).empty());
  EXPECT_EQ(MakeTemporaryOutput(scratch / "missing folder/a_new.mp4"), "");
}

TEST(FinishTemporaryOutput, PutsAGoodResultInPlaceAndRemovesAnyOtherWithTheFilesItsConverterLeftBesideIt) {
  ScratchFolder scratch;
  std::string output = scratch / "a_new.jpg";
  ASSERT_TRUE(platform::WriteWholeFile(output, "an earlier result"));
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "a_new-0.jpg", "the user's"));
  // A job's converter writing its temporary file.
  auto write = [&](const std::string& bytes) {
    std::string temporary = MakeTemporaryOutput(output);
    EXPECT_TRUE(platform::WriteWholeFile(temporary, bytes));
    return temporary;
  };
  // The earlier result is this run's own: the batch that chose its name may write it again.
  RecordWrittenOutput(output);
  const FileStamp replaces = ReplaceableOutput(output);
  ASSERT_TRUE(replaces.exists);
  const std::set<std::string> before = NamesIn(scratch);

  EXPECT_EQ(FinishTemporaryOutput(write("half"), output, replaces, false), "");
  EXPECT_EQ(Read(output), "an earlier result");
  EXPECT_EQ(NamesIn(scratch), before);

  // A picture of several frames written as one file per frame, "<temporary name>-<n><ext>": those go with it, and
  // names that only look alike stay.
  std::string frames = MakeTemporaryOutput(output);
  std::string stem = frames.substr(0, frames.size() - 4);
  for (const std::string& name : {stem + "-0.jpg", stem + "-1.jpg", stem + "-12.jpg"}) {
    ASSERT_TRUE(platform::WriteWholeFile(name, "a frame"));
  }
  for (const std::string& name : {stem + "-x.jpg", stem + "-1.png", stem + "0.jpg"}) {
    ASSERT_TRUE(platform::WriteWholeFile(name, "not a frame of it"));
  }
  std::set<std::string> alike = before;
  for (const std::string& name : {stem + "-x.jpg", stem + "-1.png", stem + "0.jpg"}) {
    alike.insert(FileNameFromPath(name, true));
  }
  EXPECT_EQ(FinishTemporaryOutput(frames, output, replaces, false), "");
  EXPECT_EQ(NamesIn(scratch), alike);
  for (const std::string& name : {stem + "-x.jpg", stem + "-1.png", stem + "0.jpg"}) unlink(name.c_str());

  EXPECT_EQ(FinishTemporaryOutput(write("the new result"), output, replaces, true), output);
  EXPECT_EQ(Read(output), "the new result");
  EXPECT_EQ(NamesIn(scratch), before);

  // On closing, the files of the jobs still running are removed, with their frames, and no other.
  std::string running = write("half");
  ASSERT_TRUE(platform::WriteWholeFile(running.substr(0, running.size() - 4) + "-0.jpg", "a frame"));
  RemoveUnfinishedOutputs();
  EXPECT_EQ(NamesIn(scratch), before);
  EXPECT_EQ(FinishTemporaryOutput(running, output, replaces, false), "");
  EXPECT_EQ(Read(output), "the new result");
}

// A result takes its output's name only while nothing is there, or while what is there is the run's own result that
// the batch chose to write again, unchanged since. Whatever else took the name meanwhile stays, and the result takes
// the first free numbered name.
TEST(FinishTemporaryOutput, NeverReplacesAFileThatWasNotAtTheNameWhenTheBatchChoseIt) {
  struct Case {
    const char* what;
    const char* atChoice;   // what the name held when the batch chose it: nullptr for nothing
    const char* meanwhile;  // what the name holds when the job ends: nullptr for nothing
    bool ownResult;         // what it held at the choice was this run's result
    const char* placedAs;
  };
  const Case cases[] = {
      {"free all along", nullptr, nullptr, false, "o_new.mp4"},
      {"made by the user during the job", nullptr, "the user's", false, "o_new (2).mp4"},
      {"the run's own result, unchanged", "a result", nullptr, true, "o_new.mp4"},
      {"the run's own result, then edited", "a result", "edited", true, "o_new (2).mp4"},
      {"the run's own result, then removed", "a result", "", true, "o_new.mp4"},
      {"the numbered name taken as well", nullptr, "the user's", false, "o_new (3).mp4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder scratch;
    std::string output = scratch / "o_new.mp4";
    if (c.atChoice != nullptr) {
      ASSERT_TRUE(platform::WriteWholeFile(output, c.atChoice));
    }
    if (c.ownResult) RecordWrittenOutput(output);
    ASSERT_EQ(FreeOutputPath(output), output);
    FileStamp replaces = ReplaceableOutput(output);
    EXPECT_EQ(replaces.exists, c.ownResult);

    std::string temporary = MakeTemporaryOutput(output);
    ASSERT_TRUE(platform::WriteWholeFile(temporary, "the new result"));
    std::set<std::string> others;
    if (c.meanwhile != nullptr && *c.meanwhile == 0) unlink(output.c_str());
    if (c.meanwhile != nullptr && *c.meanwhile != 0) {
      // Written as a new file, as another program saves one, so that it is another file than the one chosen over.
      unlink(output.c_str());
      ASSERT_TRUE(platform::WriteWholeFile(output, c.meanwhile));
      others.insert("o_new.mp4");
    }
    if (std::string(c.placedAs) == "o_new (3).mp4") {
      ASSERT_TRUE(platform::WriteWholeFile(scratch / "o_new (2).mp4", "also the user's"));
      others.insert("o_new (2).mp4");
    }

    EXPECT_EQ(FinishTemporaryOutput(temporary, output, replaces, true), scratch / c.placedAs);
    EXPECT_EQ(Read(scratch / c.placedAs), "the new result");
    if (c.meanwhile != nullptr && *c.meanwhile != 0) {
      EXPECT_EQ(Read(output), c.meanwhile);
    }
    others.insert(c.placedAs);
    EXPECT_EQ(NamesIn(scratch), others);
  }
}

// Sends one line through a pipe and waits for one from the other side: the two ends of a step of two processes.
void Tell(int fd) { EXPECT_EQ(write(fd, "\n", 1), 1); }
bool Hear(int fd) {
  char byte = 0;
  return read(fd, &byte, 1) == 1;
}

// Two runs of the program, each in a process of its own, choose one output name while nothing is there, and both
// end well: the first result keeps the name and the second takes the next one, so both are kept.
TEST(FinishTemporaryOutput, TwoRunsThatChoseOneNameKeepBothResults) {
  ScratchFolder scratch;
  std::string output = scratch / "a_new.mp4";
  int chosen[2], go[2][2];
  ASSERT_EQ(pipe(chosen), 0);
  ASSERT_EQ(pipe(go[0]), 0);
  ASSERT_EQ(pipe(go[1]), 0);
  std::vector<pid_t> runs;
  for (const char* result : {"the first run's", "the second run's"}) {
    int goRead = go[runs.size()][0];
    pid_t run = fork();
    ASSERT_GE(run, 0);
    if (run == 0) {
      std::string path = FreeOutputPath(output);
      FileStamp replaces = ReplaceableOutput(path);
      std::string temporary = MakeTemporaryOutput(path);
      bool written = path == output && platform::WriteWholeFile(temporary, result);
      Tell(chosen[1]);
      if (!Hear(goRead)) _exit(2);
      _exit(written && !FinishTemporaryOutput(temporary, path, replaces, true).empty() ? 0 : 1);
    }
    runs.push_back(run);
  }
  // Both have chosen before either ends; then they end one after the other.
  ASSERT_TRUE(Hear(chosen[0]) && Hear(chosen[0]));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    Tell(go[i][1]);
    int status = 0;
    ASSERT_EQ(waitpid(runs[i], &status, 0), runs[i]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int fd : {chosen[0], chosen[1], go[0][0], go[0][1], go[1][0], go[1][1]}) close(fd);
  EXPECT_EQ(Read(output), "the first run's");
  EXPECT_EQ(Read(scratch / "a_new (2).mp4"), "the second run's");
  EXPECT_EQ(NamesIn(scratch), (std::set<std::string>{"a_new.mp4", "a_new (2).mp4"}));
}

// A file that a row of the list compresses is never another row's output, however its name is written.
TEST(TakeSourcesOfList, NoRowsOutputTakesTheNameOfASourceOfTheList) {
  ScratchFolder scratch;
  ASSERT_EQ(mkdir((scratch / "pictures").c_str(), 0755), 0);
  ASSERT_EQ(symlink("pictures", (scratch / "link").c_str()), 0);
  for (const char* name : {"p.jpg", "p_new.jpg", "p_new (2).jpg"}) {
    std::string path = scratch / ("pictures/" + std::string(name));
    ASSERT_TRUE(platform::WriteWholeFile(path, "a picture"));
    // Even an output this run wrote, once the user has added it to the list.
    RecordWrittenOutput(path);
  }
  BatchOutputNames batchNames;
  TakeSourcesOfList({scratch / "pictures/p.jpg", scratch / "link/p_new.jpg"}, batchNames);
  EXPECT_EQ(FreeOutputPath(scratch / "pictures/p_new.jpg", batchNames), scratch / "pictures/p_new (2).jpg");
  TakeSourcesOfList({scratch / "pictures/p_new (2).jpg"}, batchNames);
  EXPECT_EQ(FreeOutputPath(scratch / "link/p_new.jpg", batchNames), scratch / "link/p_new (3).jpg");
}

// What a killed run left goes with the next sweep of its folder; the file of a job that runs in another process,
// which holds its lock, stays, and so do the frames its converter writes beside it and files of other patterns.
TEST(RemoveStaleTemporaryOutputs, RemovesWhatAKilledRunLeftAndKeepsWhatARunningJobHolds) {
  ScratchFolder scratch;
  auto runJobInAChild = [&](int reply) {
    pid_t run = fork();
    if (run == 0) {
      std::string temporary = MakeTemporaryOutput(scratch / "a_new.gif");
      std::string frame = temporary.substr(0, temporary.size() - 4) + "-0.gif";
      bool made = !temporary.empty() && platform::WriteWholeFile(frame, "a frame");
      std::string name = FileNameFromPath(temporary, true) + "\n";
      if (!made || write(reply, name.data(), name.size()) != static_cast<ssize_t>(name.size())) _exit(1);
      while (true) pause();
    }
    return run;
  };
  int names[2];
  ASSERT_EQ(pipe(names), 0);
  pid_t killed = runJobInAChild(names[1]);
  pid_t running = runJobInAChild(names[1]);
  ASSERT_GT(killed, 0);
  ASSERT_GT(running, 0);
  auto readName = [&] {
    std::string name;
    for (char byte = 0; read(names[0], &byte, 1) == 1 && byte != '\n';) name += byte;
    return name;
  };
  std::string first = readName(), second = readName();
  close(names[0]);
  close(names[1]);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  kill(killed, SIGKILL);
  ASSERT_EQ(waitpid(killed, nullptr, 0), killed);
  // Which child answered first is not known: the killed one's file is the one whose lock can now be had.
  std::string killedName = first, runningName = second;
  {
    int fd = open((scratch / first).c_str(), O_RDONLY);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) std::swap(killedName, runningName);
    close(fd);
  }
  auto frameOf = [](const std::string& name) { return name.substr(0, name.size() - 4) + "-0.gif"; };
  const std::set<std::string> others{".zv-notours.gif", ".zv-0123abcd~", "a_new.gif", ".zv-0123abc.gif"};
  for (const std::string& name : others) ASSERT_TRUE(platform::WriteWholeFile(scratch / name, "not stale"));
  // A stale file of the pattern with no job at all, as an older run or a lost display leaves it.
  ASSERT_TRUE(platform::WriteWholeFile(scratch / ".zv-89abcdef.mp4", ""));

  RemoveStaleTemporaryOutputs(scratch.path() + "/");
  std::set<std::string> expected = others;
  expected.insert(runningName);
  expected.insert(frameOf(runningName));
  EXPECT_EQ(NamesIn(scratch), expected);

  kill(running, SIGKILL);
  ASSERT_EQ(waitpid(running, nullptr, 0), running);
  RemoveStaleTemporaryOutputs(scratch.path());
  EXPECT_EQ(NamesIn(scratch), others);
}

// The file system call that makes a job's temporary output is made outside the batch records' lock: a creation held
// up, as in a hung network folder, holds up neither another page's start and job nor the close, and the close still
// leaves no file made after it. The close is for good, so it runs in a process of its own.
std::mutex heldLock;
std::condition_variable heldChanged;
bool holding = false, released = false;
void HoldCreation(const std::string& outputPath) {
  if (outputPath.find("/slow/") == std::string::npos) return;
  std::unique_lock<std::mutex> guard(heldLock);
  holding = true;
  heldChanged.notify_all();
  heldChanged.wait(guard, [] { return released; });
}

TEST(MakeTemporaryOutput, ACreationHeldUpHoldsUpNeitherAnotherStartNorTheClose) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScratchFolder scratch;
  ASSERT_EQ(mkdir((scratch / "slow").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((scratch / "quick").c_str(), 0755), 0);
  EXPECT_EXIT(
      {
        detail::SetTemporaryOutputCreationHook(HoldCreation);
        std::string slowResult = "unset";
        std::thread slowJob([&] { slowResult = MakeTemporaryOutput(scratch / "slow/v_new.mp4"); });
        {
          std::unique_lock<std::mutex> guard(heldLock);
          heldChanged.wait(guard, [] { return holding; });
        }
        // Another page's start chooses its names, its job makes its file and finishes, and then the program closes,
        // all while the creation is still held. They are waited for generously: held up, they would never end.
        std::mutex doneLock;
        std::condition_variable doneChanged;
        bool done = false;
        bool quickDone = false;
        std::thread others([&] {
          std::string output = FreeOutputPath(scratch / "quick/p_new.jpg");
          std::string temporary = MakeTemporaryOutput(output);
          bool placed = !temporary.empty() && platform::WriteWholeFile(temporary, "a result") &&
                        FinishTemporaryOutput(temporary, output, ReplaceableOutput(output), true) == output;
          RemoveUnfinishedOutputs(true);
          std::lock_guard<std::mutex> guard(doneLock);
          quickDone = placed;
          done = true;
          doneChanged.notify_all();
        });
        {
          std::unique_lock<std::mutex> guard(doneLock);
          if (!doneChanged.wait_for(guard, std::chrono::seconds(60), [&] { return done; })) std::_Exit(2);
        }
        others.join();
        {
          std::lock_guard<std::mutex> guard(heldLock);
          released = true;
        }
        heldChanged.notify_all();
        slowJob.join();
        std::exit(quickDone && slowResult.empty() && platform::ListFolder(scratch / "slow").empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(platform::ListFolder(scratch / "slow").empty());
  EXPECT_EQ(NamesIn(scratch), (std::set<std::string>{"slow", "quick"}));
}

}  // namespace
}  // namespace zuvola::testing

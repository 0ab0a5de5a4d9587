// The names a batch writes under: free output names beside the user's files, and the temporary files of the
// converters, put in place or removed.
#include <gtest/gtest.h>

#include <set>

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

TEST(FreeOutputPath, TakesTheFirstNameThatHoldsNoFileOfTheUsers) {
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
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "x_new (3).pdf", "edited by the user afterwards"));
  EXPECT_EQ(FreeOutputPath(scratch / "x_new.pdf"), scratch / "x_new (4).pdf");
}

TEST(FreeOutputPath, EveryPagesBuilderTakesTheFreeNameForTheOutputAndTheLine) {
  ScratchFolder scratch;
  for (const char* name : {"x_new.mp4", "x_new.jpg", "x_new.pdf"}) {
    ASSERT_TRUE(platform::WriteWholeFile(scratch / name, "the user's own"));
  }
  const BuilderControls sameFolder{true, "", {}};
  // The last argument of each line: the output for PDF, a temporary file beside it for video and image.
  auto lastArgument = [](const std::string& line) { return platform::SplitCommandLine(line).back(); };

  VideoItem video;
  video.common.displayName = "x.avi";
  video.settings = {scratch / "x.avi", "", "", "体积优先", "MP4格式", {"720", "480"}, "自动", {}, "自动", "自动", "自动", "自动"};
  std::string written = PrepareItem(video, sameFolder);
  EXPECT_EQ(video.settings.outputPath, scratch / "x_new (2).mp4");
  EXPECT_TRUE(written.starts_with(scratch / "x_new (2).part-")) << written;
  EXPECT_EQ(lastArgument(video.toolArguments), written);

  ImageItem image;
  image.common.displayName = "x.png";
  image.settings = {scratch / "x.png", "", "", "普通压缩", "JPG", {"720", "480"}, 75};
  written = PrepareItem(image, sameFolder);
  EXPECT_EQ(image.settings.outputPath, scratch / "x_new (2).jpg");
  EXPECT_TRUE(written.starts_with(scratch / "x_new (2).part-")) << written;
  EXPECT_EQ(lastArgument(image.toolArguments), written);

  PdfItem pdf;
  pdf.common.displayName = "x.pdf";
  pdf.settings = {scratch / "x.pdf", "", "", "普通压缩", 75};
  EXPECT_EQ(PrepareItem(pdf, sameFolder), scratch / "x_new (2).pdf");
  EXPECT_EQ(pdf.settings.outputPath, scratch / "x_new (2).pdf");
  EXPECT_EQ(platform::SplitCommandLine(pdf.toolArguments).at(5), scratch / "x_new (2).pdf");
}

TEST(TemporaryOutputPath, LiesBesideTheOutputWithItsExtensionUnderANewName) {
  ScratchFolder scratch;
  std::string first = TemporaryOutputPath(scratch / "clip 一_new.mp4");
  EXPECT_TRUE(first.starts_with(scratch / "clip 一_new.part-")) << first;
  EXPECT_TRUE(first.ends_with(".mp4")) << first;
  EXPECT_EQ(first.size(), (scratch / "clip 一_new.part-.mp4").size() + 16);
  EXPECT_NE(TemporaryOutputPath(scratch / "clip 一_new.mp4"), first);
}

TEST(FinishTemporaryOutput, PutsAGoodResultInPlaceAndRemovesAnyOther) {
  ScratchFolder scratch;
  std::string output = scratch / "a_new.jpg";
  ASSERT_TRUE(platform::WriteWholeFile(output, "an earlier result"));
  // A job's converter writing its temporary file.
  auto write = [&](const std::string& bytes) {
    std::string temporary = TemporaryOutputPath(output);
    BeginTemporaryOutput(temporary);
    EXPECT_TRUE(platform::WriteWholeFile(temporary, bytes));
    return temporary;
  };

  EXPECT_FALSE(FinishTemporaryOutput(write("half"), output, false));
  EXPECT_EQ(Read(output), "an earlier result");
  EXPECT_EQ(NamesIn(scratch), std::set<std::string>{"a_new.jpg"});

  EXPECT_TRUE(FinishTemporaryOutput(write("the new result"), output, true));
  EXPECT_EQ(Read(output), "the new result");
  EXPECT_EQ(NamesIn(scratch), std::set<std::string>{"a_new.jpg"});

  // On closing, the files of the jobs still running are removed, and no other.
  std::string running = write("half");
  RemoveUnfinishedOutputs();
  EXPECT_EQ(NamesIn(scratch), std::set<std::string>{"a_new.jpg"});
  EXPECT_FALSE(FinishTemporaryOutput(running, output, false));
  EXPECT_EQ(Read(output), "the new result");
}

}  // namespace
}  // namespace zuvola::testing

// The names a batch writes under: free output names beside the user's files, and the temporary files of the
// converters, put in place or removed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>

#include "common/text_helpers.h"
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
  const std::set<std::string> before = NamesIn(scratch);

  EXPECT_FALSE(FinishTemporaryOutput(write("half"), output, false));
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
  EXPECT_FALSE(FinishTemporaryOutput(frames, output, false));
  EXPECT_EQ(NamesIn(scratch), alike);
  for (const std::string& name : {stem + "-x.jpg", stem + "-1.png", stem + "0.jpg"}) unlink(name.c_str());

  EXPECT_TRUE(FinishTemporaryOutput(write("the new result"), output, true));
  EXPECT_EQ(Read(output), "the new result");
  EXPECT_EQ(NamesIn(scratch), before);

  // On closing, the files of the jobs still running are removed, with their frames, and no other.
  std::string running = write("half");
  ASSERT_TRUE(platform::WriteWholeFile(running.substr(0, running.size() - 4) + "-0.jpg", "a frame"));
  RemoveUnfinishedOutputs();
  EXPECT_EQ(NamesIn(scratch), before);
  EXPECT_FALSE(FinishTemporaryOutput(running, output, false));
  EXPECT_EQ(Read(output), "the new result");
}

}  // namespace
}  // namespace zuvola::testing

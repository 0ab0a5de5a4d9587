// The runner with the real converters: ffmpeg's progress, the image line, and hostile file names that must reach
// the converter whole and as files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "jobs/converters.h"
#include "jobs/tool_quoting.h"
#include "jobs/tool_runner.h"
#include "jobs_test_support.h"

namespace zuvola::testing {
namespace {

// Reads a clock written as HH:MM:SS by fixed positions 0–1, 3–4 and 6–7 and ignores anything after
// the seconds, so "00:01:05.40" gives 0*3600 + 1*60 + 5 = 65.
int Seconds(const std::string& clock) {
  return std::stoi(clock.substr(0, 2)) * 3600 + std::stoi(clock.substr(3, 2)) * 60 + std::stoi(clock.substr(6, 2));
}

// Compares each report's status for exact equality and stops at the first match; an empty list
// gives false.
bool AnyReportSays(const std::vector<Report>& reports, const std::string& status) {
  for (const Report& report : reports) {
    if (report.status == status) return true;
  }
  return false;
}

// The converter paths that a program in folder finds: a probe program is copied there and run.
std::vector<std::string> LocatedFrom(const std::string& folder) {
  // The probe is copied into the folder so that the folder is its own program folder, which is
  // where converters are looked for first.
  std::string probe = folder + "/probe";
  EXPECT_EQ(RunProgram("/bin/cp", {"cp", std::string(ZUVOLA_TEST_BIN_DIR) + "/jobs_locate_probe", probe}), 0);
  std::string output;
  EXPECT_EQ(RunProgram(probe, {"probe"}, &output), 0);
  std::vector<std::string> lines;
  // Splits the output at each '\n'. Text after the last newline is dropped, so "a\nb\n" gives
  // {"a", "b"}.
  for (std::size_t at = 0, end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(output.substr(at, end - at));
  }
  return lines;
}

TEST(Converters, AreFoundBesideTheProgramsFirstThenOnPath) {
  ScratchFolder alone, equipped;
  // Nothing lies beside the probe in an empty folder, so ffmpeg and the image tool must come from
  // PATH. The three lines come in the order ffmpeg, image tool, PdfTool.
  std::vector<std::string> system = LocatedFrom(alone.path());
  ASSERT_EQ(system.size(), 3u);
  EXPECT_TRUE(system[0].starts_with("/") && system[0].ends_with("/ffmpeg") && platform::PathExists(system[0]))
      << system[0];
  // Either name for the ImageMagick program is accepted from PATH.
  EXPECT_TRUE(system[1].ends_with("/magick") || system[1].ends_with("/convert")) << system[1];
  EXPECT_TRUE(platform::PathExists(system[1])) << system[1];
  // PdfTool is only ever taken from the program folder; when it is missing there, that path is given anyway.
  EXPECT_EQ(system[2], alone / "PdfTool");

  // Writes executable shell stubs under all three names. Each path must then be taken from the
  // folder, and "magick" must be preferred over "convert".
  for (const char* name : {"ffmpeg", "magick", "PdfTool"}) {
    ASSERT_TRUE(platform::WriteWholeFile(equipped / name, "#!/bin/sh\n"));
    chmod((equipped / name).c_str(), 0755);
  }
  EXPECT_EQ(LocatedFrom(equipped.path()),
            (std::vector<std::string>{equipped / "ffmpeg", equipped / "magick", equipped / "PdfTool"}));
}

TEST(Converters, PathSearchTakesOnlyExecutableFilesInAbsoluteFolders) {
  ScratchFolder scratch;
  ASSERT_EQ(mkdir((scratch / "plain").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((scratch / "tools").c_str(), 0755), 0);
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "plain/tool", "not a program"));
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "tools/tool", "#!/bin/sh\n"));
  chmod((scratch / "tools/tool").c_str(), 0755);

  // PATH is restored before any check runs, so the rest of the process sees the original search
  // path.
  std::string saved = std::getenv("PATH");
  // The first entry is relative and the entry between "::" is empty, so the search skips both.
  // plain/tool exists but is not executable, which leaves tools/tool as the only match.
  setenv("PATH", ("relative:" + scratch / "plain" + "::" + scratch / "tools").c_str(), 1);
  std::string found = FindProgramOnPath("tool");
  std::string missing = FindProgramOnPath("no-such-tool");
  setenv("PATH", saved.c_str(), 1);

  EXPECT_EQ(found, scratch / "tools/tool");
  // A program found nowhere gives the empty string, not an error.
  EXPECT_EQ(missing, "");
}

TEST(RunToolWithPipe, FollowsARealFfmpegRunToItsEnd) {
  ScratchFolder scratch;
  ASSERT_TRUE(MakeClip(scratch / "in.mp4", 4));
  Recorder recorder;
  // The line holds only the arguments, and the program path is passed to RunToolWithPipe on its
  // own. Both paths are quoted for ffmpeg in their roles.
  std::string line = " -y -i " + QuoteConverterPath(Converter::Ffmpeg, scratch / "in.mp4", PathRole::Input) +
                     " -vf scale=720:480 -b:v 600k " +
                     QuoteConverterPath(Converter::Ffmpeg, scratch / "in_new.mp4", PathRole::Output);
  // Item index 2 is passed in, and every report must carry it back.
  RunToolWithPipe(ConverterPath(Converter::Ffmpeg), 2, line, recorder.Callback());

  ASSERT_FALSE(recorder.reports.empty());
  EXPECT_EQ(recorder.reports.back().duration, "00:00:04.00");
  int last = 0;
  // Reports without a time are skipped. Each report that has one must not go back in time, and the
  // last must reach at least 3 s of the 00:00:04.00 duration.
  for (const Report& report : recorder.reports) {
    EXPECT_EQ(report.itemIndex, 2);
    if (report.time.empty()) continue;
    EXPECT_GE(Seconds(report.time), last) << report.time;
    last = Seconds(report.time);
  }
  EXPECT_GE(last, 3);
  EXPECT_TRUE(AnyReportSays(recorder.reports, "任务完成"));
  EXPECT_GT(platform::FileSize(scratch / "in_new.mp4"), 0);
}

TEST(RunToolWithPipe, AMissingInputShowsAsAMissingFile) {
  ScratchFolder scratch;
  Recorder recorder;
  // gone.mp4 is never created, so ffmpeg fails on its input. The runner must turn that into the
  // missing-file status and must not leave an output behind.
  RunToolWithPipe(ConverterPath(Converter::Ffmpeg), 1,
                  " -y -i " + QuoteConverterPath(Converter::Ffmpeg, scratch / "gone.mp4", PathRole::Input) + " " +
                      QuoteConverterPath(Converter::Ffmpeg, scratch / "out.mp4", PathRole::Output),
                  recorder.Callback());
  ASSERT_FALSE(recorder.reports.empty());
  EXPECT_TRUE(AnyReportSays(recorder.reports, "文件不存在"));
  EXPECT_FALSE(platform::PathExists(scratch / "out.mp4"));
}

// File names that a careless command line would split, unquote, or hand to the converter as an option, a protocol,
// a format prefix, a list file or a frame pattern. Relative ones are resolved in the tool's folder.
const std::vector<std::string> kHostileNames = {
    "a \"quoted\" name", "back\\slash\\ and \\\"", "ends in a backslash\\", "视频 文件", "50%off %d [1]",
    "-leading dash",     "@list",                  "png:prefixed",          "a:b",      "  blanks  ",
    "|touch piped",
};

// Runs the converter through a link in the scratch folder, so that the scratch folder is the tool's folder.
std::string LinkConverter(const ScratchFolder& scratch, Converter converter, const std::string& name) {
  std::string link = scratch / name;
  // The symlink sits in the scratch folder, so relative names in the line resolve there and not in
  // the real converter's folder.
  EXPECT_EQ(symlink(ConverterPath(converter).c_str(), link.c_str()), 0);
  return link;
}

TEST(QuoteConverterPath, HostileNamesReachFfmpegWholeAsFiles) {
  ScratchFolder scratch;
  ASSERT_TRUE(MakeClip(scratch / "clip.mp4", 1, "160x120"));
  std::string ffmpeg = LinkConverter(scratch, Converter::Ffmpeg, "ffmpeg");
  for (const std::string& name : kHostileNames) {
    for (bool relative : {true, false}) {
      // Each name is tried twice: once as a bare relative name and once prefixed with the scratch
      // folder. The copy below always uses the absolute path, so both passes find the source.
      std::string source = (relative ? "" : scratch.path() + "/") + name + ".mp4";
      std::string output = (relative ? "" : scratch.path() + "/") + name + "_new.mp4";
      ASSERT_EQ(RunProgram("/bin/cp", {"cp", scratch / "clip.mp4", scratch / (name + ".mp4")}), 0) << name;
      std::string line = " -y -i " + QuoteConverterPath(Converter::Ffmpeg, source, PathRole::Input) +
                         " -vf scale=80:60 -b:v 600k " +
                         QuoteConverterPath(Converter::Ffmpeg, output, PathRole::Output);
      std::string log;
      // No callbacks are given. The log is kept only so a failure shows what ffmpeg printed.
      RunToolWithPipe(ffmpeg, 1, line, nullptr, nullptr, &log);
      EXPECT_GT(platform::FileSize(scratch / (name + "_new.mp4")), 0) << name << "\n" << log;
      // The output is removed after each pass. Otherwise the absolute pass could pass on the file
      // that the relative pass left.
      unlink((scratch / (name + "_new.mp4")).c_str());
    }
  }
}

TEST(QuoteConverterPath, HostileNamesReachImageMagickWholeAsFiles) {
  ScratchFolder scratch;
  ASSERT_TRUE(MakePicture(scratch / "picture.png", "64x48"));
  // The link is named "convert", the same word the line starts with.
  std::string magick = LinkConverter(scratch, Converter::Magick, "convert");
  for (const std::string& name : kHostileNames) {
    for (bool relative : {true, false}) {
      std::string source = (relative ? "" : scratch.path() + "/") + name + ".png";
      std::string output = (relative ? "" : scratch.path() + "/") + name + "_new.jpg";
      ASSERT_EQ(RunProgram("/bin/cp", {"cp", scratch / "picture.png", scratch / (name + ".png")}), 0) << name;
      std::string line = "convert -resize 32x24 -strip -quality 75% " +
                         QuoteConverterPath(Converter::Magick, source, PathRole::Input) + " " +
                         QuoteConverterPath(Converter::Magick, output, PathRole::Output);
      std::string log;
      RunToolWithPipe(magick, 1, line, nullptr, nullptr, &log);
      EXPECT_GT(platform::FileSize(scratch / (name + "_new.jpg")), 0) << name << "\n" << log;
      unlink((scratch / (name + "_new.jpg")).c_str());
    }
  }
  // Nothing was written under a name the converter made up.
  std::string listing;
  // Every expected output was unlinked in the loop, and -A also lists hidden files. Any remaining
  // "_new" therefore means the converter wrote some other name, such as an expanded pattern or a
  // prefix-stripped path.
  RunProgram("/bin/ls", {"ls", "-A", scratch.path()}, &listing);
  EXPECT_EQ(listing.find("_new"), std::string::npos) << listing;
}

TEST(RunToolWithPipe, TheImageLineMakesSmallerPictures) {
  ScratchFolder scratch;
  for (const std::string& format : {std::string("jpg"), std::string("png")}) {
    // The source is rewritten on each pass so both formats start from the same picture.
    ASSERT_TRUE(MakePicture(scratch / "photo.png"));
    std::string output = scratch / ("photo_new." + format);
    std::string line = "convert -resize 320x240 -strip -quality 75% " +
                       QuoteConverterPath(Converter::Magick, scratch / "photo.png", PathRole::Input) + " " +
                       QuoteConverterPath(Converter::Magick, output, PathRole::Output);
    RunToolWithPipe(ConverterPath(Converter::Magick), 1, line);
    EXPECT_GT(platform::FileSize(output), 0) << format;
    // The output must be smaller than the source as well as non-empty.
    EXPECT_LT(platform::FileSize(output), platform::FileSize(scratch / "photo.png")) << format;
  }
}

}  // namespace
}  // namespace zuvola::testing

// The built program on a virtual X server (run under xvfb-run): Zuvola from a program folder of its own, a real video,
// picture and PDF added as a user adds them, start pressed on each page, and the results checked with the
// converters' own tools. The pages' pictures are left in build/tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>

#include "common/text_helpers.h"
#include "jobs_test_support.h"
#include "pdf_samples.h"
#include "platform/files.h"
#include "shell_harness.h"

namespace zuvola::testing {
namespace {

std::string SavedOf(const std::string& source, const std::string& output) {
  std::int64_t in = FileSizeInKiB(source) * 1024, out = FileSizeInKiB(output) * 1024;
  return std::to_string((in - out) * 100 / in) + "%";
}

TEST(ZuvolaBatches, CompressAVideoAPictureAndAPdfFromTheWindows) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  ScratchFolder media;
  const std::string video = media / "假期 clip.mp4", picture = media / "photo 1.png", pdf = media / "report.pdf";
  ASSERT_TRUE(MakeClip(video, 3));
  ASSERT_TRUE(MakePicture(picture));
  ASSERT_TRUE(platform::WriteWholeFile(pdf, ImagePdf(400, 400)));

  // The batch takes PdfTool only from the program folder.
  shell_test::ProgramFolder program("", false, "jobs_batch_driver");
  ASSERT_EQ(symlink(ZUVOLA_DIST_DIR "/PdfTool", (program.Path() + "/PdfTool").c_str()), 0);
  shell_test::ShellRun run = program.Run(media.path(), ZUVOLA_TEST_BIN_DIR, true, 240);
  auto& findings = run.findings;
  ASSERT_TRUE(run.finished) << ::testing::PrintToString(findings);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(findings["page_after_welcome"], "视屏压缩");

  struct Page {
    std::string name, source, output, state, opens;
  } pages[] = {
      {"video", video, media / "假期 clip_new.mp4", "任务完成", "ffprobe -v error "},
      {"image", picture, media / "photo 1_new.jpg", "压缩完成", "identify "},
      {"pdf", pdf, media / "report_new.pdf", "压缩完成", "gs -q -dNOPAUSE -dBATCH -sDEVICE=nullpage "},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    EXPECT_EQ(findings[page.name + "_added"], "1");
    EXPECT_EQ(findings[page.name + "_ended"], "1");
    EXPECT_EQ(findings[page.name + "_output"], page.output);
    EXPECT_EQ(findings[page.name + "_pos"], "100");
    EXPECT_EQ(findings[page.name + "_bar"], "100");
    EXPECT_EQ(findings[page.name + "_state"], page.state);
    ASSERT_GT(platform::FileSize(page.output), 0);
    EXPECT_LT(platform::FileSize(page.output), platform::FileSize(page.source));
    EXPECT_EQ(findings[page.name + "_zip"], SavedOf(page.source, page.output));
    EXPECT_EQ(findings[page.name + "_outsize"],
              FormatSizeText(static_cast<double>(FileSizeInKiB(page.output) * 1024)));
    EXPECT_EQ(std::system((page.opens + "'" + page.output + "' >/dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(findings[page.name + "_picture_saved"], "1");
  }
  // Each job left exactly its output beside its source, and closing the program left nothing either.
  std::set<std::string> names;
  for (const platform::FileEntry& entry : platform::ListFolder(media.path())) names.insert(entry.name);
  EXPECT_EQ(names, (std::set<std::string>{"假期 clip.mp4", "photo 1.png", "report.pdf", "假期 clip_new.mp4",
                                          "photo 1_new.jpg", "report_new.pdf"}));
}

}  // namespace
}  // namespace zuvola::testing

// The built program on a virtual X server (run under xvfb-run): Zuvola from a program folder of its own, a real video,
// picture and PDF added as a user adds them, start pressed on each page, and the results checked with the
// converters' own tools. The pages' pictures are left in build/tests.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>

#include "common/text_helpers.h"
#include "jobs_test_support.h"
#include "pdf_samples.h"
#include "platform/process.h"

namespace zuvola::testing {
namespace {

using Findings = std::map<std::string, std::string>;

// Runs the driver from the program folder and collects its "key=value" lines until it ends or the time is up.
Findings RunDriver(const std::string& programFolder, const std::vector<std::string>& arguments, int seconds,
                   int* exitCode) {
  platform::ProcessStart start{programFolder + "/jobs_batch_driver", arguments, programFolder, true};
  platform::StartedProcess driver = platform::StartProcess(start);
  Findings findings;
  if (driver.processId == 0) return findings;
  std::string output;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  pollfd watched{driver.outputFd, POLLIN, 0};
  while (std::chrono::steady_clock::now() < deadline && poll(&watched, 1, 1000) >= 0) {
    if (watched.revents == 0) continue;
    char buffer[4096];
    ssize_t got = read(driver.outputFd, buffer, sizeof buffer);
    if (got <= 0) break;
    output.append(buffer, static_cast<std::size_t>(got));
  }
  close(driver.outputFd);
  if (!platform::TryReap(driver.processId, *exitCode)) {
    platform::EndProcess(driver.processId);
    *exitCode = platform::WaitForExit(driver.processId);
  }
  for (std::size_t at = 0, end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = output.substr(at, end - at);
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) findings[line] = "";
    else findings[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return findings;
}

std::string SavedOf(const std::string& source, const std::string& output) {
  std::int64_t in = FileSizeInKiB(source) * 1024, out = FileSizeInKiB(output) * 1024;
  return std::to_string((in - out) * 100 / in) + "%";
}

TEST(ZuvolaBatches, CompressAVideoAPictureAndAPdfFromTheWindows) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  ScratchFolder media, program;
  // The program folder: the driver copied in (its folder is its program folder), the rest linked.
  ASSERT_EQ(RunProgram("/bin/cp", {"cp", std::string(ZUVOLA_TEST_BIN_DIR) + "/jobs_batch_driver", program.path()}), 0);
  for (const char* name : {"XCGUI.so", "布局文件", "资源文件", "PdfTool"}) {
    ASSERT_EQ(symlink((std::string(ZUVOLA_DIST_DIR) + "/" + name).c_str(), (program / name).c_str()), 0) << name;
  }
  const std::string video = media / "假期 clip.mp4", picture = media / "photo 1.png", pdf = media / "report.pdf";
  ASSERT_TRUE(MakeClip(video, 3));
  ASSERT_TRUE(MakePicture(picture));
  ASSERT_TRUE(platform::WriteWholeFile(pdf, ImagePdf(400, 400)));

  int exitCode = -1;
  Findings findings = RunDriver(program.path(), {"jobs_batch_driver", video, picture, pdf, ZUVOLA_TEST_BIN_DIR}, 240,
                                &exitCode);
  ASSERT_TRUE(findings.count("done")) << ::testing::PrintToString(findings);
  EXPECT_EQ(exitCode, 0);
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
}

}  // namespace
}  // namespace zuvola::testing

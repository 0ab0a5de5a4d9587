// PdfTool against hostile documents and a hostile machine: PostScript dressed as PDF, damaged streams, encryption,
// a full disk, a document that never ends, and a signal in the middle of a run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <qpdf/QPDF.hh>

#include <chrono>
#include <climits>
#include <exception>
#include <fstream>
#include <thread>

#include "pdftool/bounded_process.h"
#include "pdftool_test_support.h"
#include "platform/process.h"

namespace zuvola::testing {
namespace {

TEST(PdfToolHostile, NeverRunsAFileAsPostScriptWhateverItsFirstKilobyteHolds) {
  ScratchFolder scratch;
  const std::string temporary = scratch / "tmp", written = temporary + "/written-by-the-document";
  ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
  const struct {
    const char* what;
    std::string bytes;
    int exitCode;
  } cases[] = {
      {"PostScript with a PDF header in a comment", PostScriptNamedPdf(written), 1},
      {"PostScript before a PDF document", PostScriptWithPdf(written), 0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(platform::WriteWholeFile(scratch / "doc.pdf", c.bytes));
    std::string messages;
    EXPECT_EQ(RunPdfTool(scratch / "doc.pdf", scratch / "doc_new.pdf", &messages, temporary), c.exitCode)
        << c.what << ": " << messages;
    EXPECT_FALSE(platform::PathExists(written)) << c.what;
    EXPECT_EQ(NamesIn(temporary), std::vector<std::string>{}) << c.what;
    if (c.exitCode == 0) {
      // Read as the PDF document it also is: its one page, compressed.
      EXPECT_EQ(PageCountOf(scratch / "doc_new.pdf"), 1) << c.what;
      EXPECT_LT(platform::FileSize(scratch / "doc_new.pdf"), platform::FileSize(scratch / "doc.pdf") / 4) << c.what;
    } else {
      EXPECT_TRUE(messages.starts_with("PdfTool: ")) << c.what << ": " << messages;
      EXPECT_FALSE(platform::PathExists(scratch / "doc_new.pdf")) << c.what;
    }
    unlink((scratch / "doc_new.pdf").c_str());
    unlink(written.c_str());
  }
}

constexpr std::int64_t kFourGiB = std::int64_t{4} << 30;

// The first kilobyte of the file, with which any copy of it begins.
std::string HeadOf(const std::string& path, std::size_t from = 0) {
  std::ifstream file(path, std::ios::binary);
  file.seekg(static_cast<std::streamoff>(from));
  std::string bytes(1024, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

TEST(PdfToolHostile, RefusesASparseFileThatClaimsGigabytesWithoutWritingAnything) {
  ScratchFolder scratch;
  const std::string temporary = scratch / "tmp", source = scratch / "huge.pdf";
  ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
  for (const char* start : {"%PDF-1.4\n", "a line before the header\n%PDF-1.4\n"}) {
    // Four gibibytes that hold no data on the disk: a few kilobytes of it are real.
    ASSERT_TRUE(platform::WriteWholeFile(source, start));
    ASSERT_EQ(truncate(source.c_str(), kFourGiB), 0);
    FolderWatch watch(temporary, {});
    ASSERT_TRUE(watch.working());
    std::string messages;
    EXPECT_EQ(RunPdfTool(source, scratch / "huge_new.pdf", &messages, temporary), 1) << start << messages;
    watch.Stop();
    EXPECT_TRUE(messages.starts_with("PdfTool: ")) << start << messages;
    // The thread sanitizer's runtime, in a PdfTool built with it, keeps files of its own there.
    std::erase_if(watch.made, [&](const std::string& path) { return path.starts_with(temporary + "/tsan."); });
    EXPECT_EQ(watch.made, std::vector<std::string>{}) << start;
    EXPECT_EQ(NamesIn(scratch.path()), (std::vector<std::string>{"huge.pdf", "tmp"})) << start;
  }
}

TEST(PdfToolHostile, CopiesASourceOnlyWhenBytesPrecedeItsHeaderAndOnlyItsData) {
  ScratchFolder scratch;
  const std::string temporary = scratch / "tmp", manual = scratch / "manual.pdf";
  ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
  std::string messages, manualBytes;
  ASSERT_TRUE(WritePdfFromPostScript(ManualPostScript(12), manual, &messages)) << messages;
  ASSERT_TRUE(platform::ReadWholeFile(manual, manualBytes));
  const std::string before = "a line before the header\n";
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "late-manual.pdf", before + manualBytes));
  ASSERT_TRUE(WritePdfWithAHole(scratch / "late-hole.pdf", before, kFourGiB));
  const struct {
    const char* name;
    int pages;
    std::size_t copies;  // of the source from its header on, in the temporary folder at any time
  } cases[] = {
      {"manual.pdf", 12, 0},       // read where it is
      {"late-manual.pdf", 12, 1},  // read from a copy that starts with its header
      {"late-hole.pdf", 1, 1},     // so, and the copy keeps the hole: four gibibytes that take no room
  };
  for (const auto& c : cases) {
    const std::string source = scratch / c.name, output = scratch / "out.pdf";
    FolderWatch watch(temporary, HeadOf(source, c.copies == 0 ? 0 : before.size()));
    ASSERT_TRUE(watch.working());
    EXPECT_EQ(RunPdfTool(source, output, &messages, temporary), 0) << c.name << ": " << messages;
    watch.Stop();
    EXPECT_EQ(watch.beginningWithHead.size(), c.copies) << c.name;
    EXPECT_LT(watch.mostRoom, std::int64_t{1} << 20) << c.name;
    EXPECT_EQ(PageCountOf(output), c.pages) << c.name;
    EXPECT_EQ(NamesIn(temporary), std::vector<std::string>{}) << c.name;
    unlink(output.c_str());
  }
}

TEST(PdfToolHostile, WritesACopyOfTheSourceWithAWarningWhenAFontStreamIsDamaged) {
  ScratchFolder scratch;
  const std::string source = scratch / "manual.pdf", output = scratch / "manual_new.pdf";
  std::string messages;
  ASSERT_TRUE(WriteManualWithDamagedFont(3, source, &messages)) << messages;
  EXPECT_EQ(RunPdfTool(source, output, &messages), 0) << messages;
  EXPECT_TRUE(messages.starts_with("PdfTool: 警告：")) << messages;
  EXPECT_NE(messages.find("zlib"), std::string::npos) << messages;
  std::string sourceBytes, written;
  ASSERT_TRUE(platform::ReadWholeFile(source, sourceBytes));
  ASSERT_TRUE(platform::ReadWholeFile(output, written));
  EXPECT_EQ(written, sourceBytes);
}

TEST(PdfToolHostile, KeepsTheSourcesEncryptionAndPermissions) {
  ScratchFolder scratch;
  const std::string source = scratch / "locked.pdf", output = scratch / "locked_new.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(source, EncryptedPdf(ImagePdf(600, 400))));
  std::string messages;
  ASSERT_EQ(RunPdfTool(source, output, &messages), 0) << messages;
  EXPECT_EQ(messages, "");
  // Compressed, not a copy of the source.
  EXPECT_LT(platform::FileSize(output), platform::FileSize(source) / 4);

  QPDF opened;
  opened.processFile(output.c_str());
  EXPECT_TRUE(opened.isEncrypted());
  EXPECT_FALSE(opened.ownerPasswordMatched());
  EXPECT_FALSE(opened.allowModifyOther());
  EXPECT_FALSE(opened.allowModifyAnnotation());
  EXPECT_FALSE(opened.allowExtractAll());
  EXPECT_TRUE(opened.allowPrintHighRes());
  QPDF asOwner;
  asOwner.processFile(output.c_str(), "owner");
  EXPECT_TRUE(asOwner.ownerPasswordMatched());
  EXPECT_EQ(asOwner.getAllPages().size(), 1u);
}

struct FullDiskRun {
  int exitCode = -1;
  std::string names, messages, output;
};

// Runs PdfTool on the source in a mount namespace of its own, whose output folder is a small file system with about
// `free` bytes left; false when this machine allows no such namespace (it takes an administrator's rights).
bool RunOnAFullDisk(const ScratchFolder& scratch, const std::string& source, std::int64_t free, FullDiskRun& run) {
  const std::string disk = scratch / "disk", report = scratch / "report";
  mkdir(disk.c_str(), 0700);
  mkdir(report.c_str(), 0700);
  const char* script = R"(disk=$1 report=$2
    mount -t tmpfs -o size=8m tmpfs "$disk" || exit 200
    cp "$3" "$disk/source.pdf"
    available=$(df -B1 --output=avail "$disk" | tail -n 1)
    head -c $((available - $4)) /dev/zero > "$disk/filler"
    "$5" 0 "$disk/source.pdf" "" "" "$disk/out.pdf" 75 0 > "$report/messages" 2>&1
    echo $? > "$report/exit"
    ls -A "$disk" > "$report/names"
    rm -f "$report/out.pdf"
    if [ -f "$disk/out.pdf" ]; then cp "$disk/out.pdf" "$report/out.pdf"; fi)";
  unlink((report + "/exit").c_str());
  int exitCode = RunProgram(FindProgramOnPath("unshare"), {"unshare", "-m", "sh", "-c", script, "sh", disk, report,
                                                          source, std::to_string(free), PdfTool()});
  std::string exitText;
  if (exitCode != 0 || !platform::ReadWholeFile(report + "/exit", exitText)) return false;
  run.exitCode = std::atoi(exitText.c_str());
  platform::ReadWholeFile(report + "/names", run.names);
  platform::ReadWholeFile(report + "/messages", run.messages);
  run.output.clear();
  platform::ReadWholeFile(report + "/out.pdf", run.output);
  return true;
}

TEST(PdfToolHostile, OnAFullDiskEitherWritesASoundOutputOrFailsLeavingNone) {
  ScratchFolder scratch;
  const int pages = 12;
  const std::string source = scratch / "manual.pdf";
  std::string messages;
  ASSERT_TRUE(WritePdfFromPostScript(ManualPostScript(pages), source, &messages)) << messages;
  ASSERT_EQ(RunPdfTool(source, scratch / "roomy.pdf", &messages), 0) << messages;
  const std::int64_t outputSize = platform::FileSize(scratch / "roomy.pdf");

  // From no room at all to room for Ghostscript's file and the packed one side by side.
  int succeeded = 0;
  for (int quarter = 0; quarter <= 10; ++quarter) {
    const std::int64_t free = outputSize * quarter / 4;
    FullDiskRun run;
    if (!RunOnAFullDisk(scratch, source, free, run)) GTEST_SKIP() << "no mount namespace on this machine";
    const std::string what = std::to_string(free) + " bytes free: " + run.messages;
    if (run.exitCode == 0) {
      ++succeeded;
      EXPECT_EQ(run.names, "filler\nout.pdf\nsource.pdf\n") << what;
      ASSERT_TRUE(platform::WriteWholeFile(scratch / "written.pdf", run.output));
      try {
        QPDF written;
        written.setSuppressWarnings(true);
        written.processFile((scratch / "written.pdf").c_str());
        EXPECT_FALSE(written.anyWarnings()) << what;
      } catch (const std::exception& error) {
        ADD_FAILURE() << what << "; the output is no PDF: " << error.what();
      }
      EXPECT_EQ(PageCountOf(scratch / "written.pdf"), pages) << what;
    } else {
      EXPECT_EQ(run.exitCode, 1) << what;
      EXPECT_TRUE(run.messages.starts_with("PdfTool: ")) << what;
      EXPECT_EQ(run.names, "filler\nsource.pdf\n") << what;
    }
  }
  EXPECT_GT(succeeded, 0);
}

// Runs PdfTool on the source in a mount namespace of its own, with a temporary folder of 1 MB; false when this machine
// allows no such namespace. run.names lists what is left in the temporary folder.
bool RunWithASmallTemporaryFolder(const ScratchFolder& scratch, const std::string& source, FullDiskRun& run) {
  const std::string temporary = scratch / "small-tmp", report = scratch / "report";
  mkdir(temporary.c_str(), 0700);
  mkdir(report.c_str(), 0700);
  const char* script = R"(temporary=$1 report=$2
    mount -t tmpfs -o size=1m tmpfs "$temporary" || exit 200
    TMPDIR="$temporary" "$5" 0 "$3" "" "" "$4" 75 0 > "$report/messages" 2>&1
    echo $? > "$report/exit"
    ls -A "$temporary" > "$report/names")";
  unlink((report + "/exit").c_str());
  int exitCode = RunProgram(FindProgramOnPath("unshare"), {"unshare", "-m", "sh", "-c", script, "sh", temporary, report,
                                                          source, scratch / "out.pdf", PdfTool()});
  std::string exitText;
  if (exitCode != 0 || !platform::ReadWholeFile(report + "/exit", exitText)) return false;
  run.exitCode = std::atoi(exitText.c_str());
  platform::ReadWholeFile(report + "/names", run.names);
  platform::ReadWholeFile(report + "/messages", run.messages);
  return true;
}

TEST(PdfToolHostile, ATemporaryFolderWithoutRoomFailsTheRunWithNoOutputAndSaysSo) {
  ScratchFolder scratch;
  // Three pages of scan: Ghostscript's own files for them outgrow the folder, and so would the copy of the source.
  const std::string scan = ScanLikePdf(3, 150);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"Ghostscript's files", scan},
      {"the copy of a source with bytes before its header", "a line before the header\n" + scan},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(platform::WriteWholeFile(scratch / "scan.pdf", c.bytes));
    FullDiskRun run;
    if (!RunWithASmallTemporaryFolder(scratch, scratch / "scan.pdf", run)) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(run.exitCode, 1) << c.what << ": " << run.messages;
    // The user learns where room is lacking, not that the document is at fault.
    EXPECT_TRUE(run.messages.starts_with("PdfTool: ")) << c.what << ": " << run.messages;
    EXPECT_NE(run.messages.find("没有足够的空间"), std::string::npos) << c.what << ": " << run.messages;
    EXPECT_NE(run.messages.find(scratch / "small-tmp/"), std::string::npos) << c.what << ": " << run.messages;
    EXPECT_EQ(run.names, "") << c.what;
    EXPECT_FALSE(platform::PathExists(scratch / "out.pdf")) << c.what;
  }
}

TEST(PdfToolHostile, GhostscriptsProcessorTimeIsBounded) {
  // A program that would spin for a minute is ended after its one second.
  ScratchFolder scratch;
  pdftool::BoundedResult run =
      pdftool::RunBounded({"/usr/bin/perl", {"perl", "-e", "my $end = time + 60; 1 while time < $end"},
                           scratch.path(), 1});
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 128 + SIGXCPU) << run.output;

  // Two minutes for every hundred pages begun, up to the hour that no document may pass, however many pages it
  // declares.
  const struct {
    int pages, seconds;
  } cases[] = {{0, 120},     {1, 120},      {100, 120},     {101, 240},    {2006, 2520},
               {3000, 3600}, {3001, 3600},  {100000, 3600}, {INT_MAX, 3600}};
  for (const auto& c : cases) EXPECT_EQ(pdftool::GhostscriptCpuSecondsFor(c.pages), c.seconds) << c.pages;
}

// The ids of the running processes whose parent is the given process.
std::vector<int> ChildrenOf(int parent) {
  std::vector<int> children;
  for (const platform::FileEntry& entry : platform::ListFolder("/proc", "*")) {
    if (entry.name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat("/proc/" + entry.name + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
    char state = 0;
    int parentId = 0;
    if (std::sscanf(line.c_str() + line.rfind(')') + 1, " %c %d", &state, &parentId) == 2 && parentId == parent) {
      children.push_back(std::stoi(entry.name));
    }
  }
  return children;
}

TEST(PdfToolHostile, EndedInItsMiddleLeavesNoFileAndNoChildRunning) {
  ScratchFolder scratch;
  const std::string temporary = scratch / "tmp";
  ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
  ASSERT_TRUE(platform::WriteWholeFile(scratch / "scan.pdf", ScanLikePdf(4, 300)));
  platform::ProcessStart start{"/usr/bin/env",
                               {"env", "TMPDIR=" + temporary, PdfTool(), "0", scratch / "scan.pdf", "", "",
                                scratch / "scan_new.pdf", "75", "0"}};
  start.noInput = true;
  const int tool = platform::StartProcess(start).processId;
  ASSERT_NE(tool, 0);

  // Its Ghostscript at work on the pages.
  int ghostscript = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (ghostscript == 0 && std::chrono::steady_clock::now() < deadline) {
    for (int child : ChildrenOf(tool)) {
      if (platform::ProcessExecutableName(child) == "gs") ghostscript = child;
    }
    if (ghostscript == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_NE(ghostscript, 0);
  ASSERT_EQ(kill(tool, SIGTERM), 0);
  EXPECT_EQ(platform::WaitForExit(tool), 128 + SIGTERM);

  EXPECT_FALSE(platform::ProcessIsRunning(ghostscript));
  EXPECT_EQ(NamesIn(scratch.path()), (std::vector<std::string>{"scan.pdf", "tmp"}));
  EXPECT_EQ(NamesIn(temporary), std::vector<std::string>{});
  if (platform::ProcessIsRunning(ghostscript)) kill(ghostscript, SIGKILL);
}

}  // namespace
}  // namespace zuvola::testing

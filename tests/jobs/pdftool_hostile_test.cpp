// PdfTool against hostile documents and a hostile machine: PostScript dressed as PDF, damaged streams, encryption,
// a full disk, a document that never ends, and a signal in the middle of a run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>

#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <thread>

#include "pdftool/bounded_process.h"
#include "pdftool/content_check.h"
#include "pdftool/file_writing.h"
#include "pdftool/pdf_compression.h"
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

// A page that selects its font twenty thousand times, the font's encoding naming twenty thousand glyphs: a reading
// that looks over the encoding at each selection takes most of a minute for it, while Ghostscript draws the page in
// a second.
std::string SlowTextPdf() {
  std::string names, selections;
  for (int i = 0; i < 20000; ++i) names += " /a";
  for (int i = 0; i < 20000; ++i) selections += "/F1 12 Tf\n";
  return AssemblePdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 4 0 R >> >> "
      "/Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [0" + names + "] >> >>",
      Stream("", "BT 20 50 Td " + selections + "(Hello) Tj ET"),
  });
}

TEST(PdfToolHostile, TheTextReadingsProcessorTimeIsBounded) {
  // A call that would spin for a minute of processor time is ended after its one second.
  const pdftool::BoundedResult spun = pdftool::CallBounded(
      [] {
        while (std::clock() < 60 * CLOCKS_PER_SEC) {
        }
        return std::string("spun");
      },
      pdftool::kReaderAddressSpace, 1);
  EXPECT_EQ(spun.exitCode, 128 + SIGXCPU) << spun.output;

  // A document whose reading would take minutes is not read, and the check says so instead of waiting for it.
  ScratchFolder scratch;
  const std::string slow = scratch / "slow.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(slow, SlowTextPdf()));
  EXPECT_FALSE(pdftool::ReadDocumentContentBounded(slow, true, 1).read);
  EXPECT_EQ(pdftool::ContentLossWarning(slow, slow, true, 1), "无法读取源文件的内容以核对压缩结果");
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

// A one-page PDF file of about a megabyte whose page lies in an object stream of a gibibyte of blanks, packed by
// Flate: a reader must unpack the whole stream to find the page.
std::string ObjectStreamBomb() {
  std::string packed;
  {
    Pl_String sink("packed", nullptr, packed);
    Pl_Flate flate("flate", &sink, Pl_Flate::a_deflate);
    const std::string page = "3 0 << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>";
    flate.write(reinterpret_cast<const unsigned char*>(page.data()), page.size());
    const std::string blanks(1 << 20, ' ');
    for (int megabyte = 0; megabyte < 1024; ++megabyte) {
      flate.write(reinterpret_cast<const unsigned char*>(blanks.data()), blanks.size());
    }
    flate.finish();
  }
  std::string pdf = "%PDF-1.5\n";
  std::vector<std::size_t> offsets(6, 0);
  auto add = [&](int number, const std::string& body) {
    offsets[static_cast<std::size_t>(number)] = pdf.size();
    pdf += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  };
  add(1, "<< /Type /Catalog /Pages 2 0 R >>");
  add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  add(4, "<< /Type /ObjStm /N 1 /First 4 /Filter /FlateDecode /Length " + std::to_string(packed.size()) +
             " >>\nstream\n" + packed + "\nendstream");
  // The cross-reference stream: a type, four bytes of offset (or object stream) and two of generation (or index).
  std::string entries;
  auto entry = [&entries](int type, std::size_t field, int second) {
    entries += static_cast<char>(type);
    for (int shift = 24; shift >= 0; shift -= 8) entries += static_cast<char>((field >> shift) & 0xFF);
    entries += static_cast<char>((second >> 8) & 0xFF);
    entries += static_cast<char>(second & 0xFF);
  };
  entry(0, 0, 0xFFFF);
  entry(1, offsets[1], 0);
  entry(1, offsets[2], 0);
  entry(2, 4, 0);  // object 3: the first object in object stream 4
  entry(1, offsets[4], 0);
  entry(1, pdf.size(), 0);
  const std::size_t table = pdf.size();
  add(5, "<< /Type /XRef /Size 6 /W [1 4 2] /Root 1 0 R /Length " + std::to_string(entries.size()) +
             " >>\nstream\n" + entries + "\nendstream");
  return pdf + "startxref\n" + std::to_string(table) + "\n%%EOF\n";
}

struct MeasuredRun {
  int exitCode = -1;
  std::string messages;
  std::int64_t peakBytes = 0;  // the most memory that PdfTool or any of its children held at once
  double seconds = 0;
};

// Runs PdfTool with the arguments and measures the most resident memory that it or a child of it held: the system
// gives the larger of a process's own peak and its reaped children's to whoever reaps it.
MeasuredRun RunPdfToolMeasured(const std::string& source, const std::string& output, const std::string& messagesPath) {
  std::vector<std::string> arguments = {PdfTool(), "0", source, "", "", output, "75", "0"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  MeasuredRun run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    int messages = open(messagesPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (messages < 0 || dup2(messages, STDOUT_FILENO) < 0 || dup2(messages, STDERR_FILENO) < 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.peakBytes = static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
  platform::ReadWholeFile(messagesPath, run.messages);
  return run;
}

TEST(PdfToolHostile, AnObjectStreamThatUnpacksToAGibibyteIsRefusedWithinTheReadersMemoryBound) {
  if (!pdftool::kCallsAreBounded) GTEST_SKIP() << "a sanitizer's runtime allows no bound on the check's memory";
  ScratchFolder scratch;
  const std::string source = scratch / "bomb.pdf", output = scratch / "bomb_new.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(source, ObjectStreamBomb()));
  ASSERT_LT(platform::FileSize(source), std::int64_t{2} << 20);
  const MeasuredRun run = RunPdfToolMeasured(source, output, scratch / "messages");
  std::printf("object stream bomb of %lld bytes: exit code %d, peak memory %lld MB, %.1f s\n",
              static_cast<long long>(platform::FileSize(source)), run.exitCode,
              static_cast<long long>(run.peakBytes >> 20), run.seconds);
  EXPECT_LT(run.peakBytes, std::int64_t{1536} << 20) << run.messages;
  ASSERT_EQ(run.exitCode, 1) << run.messages;
  EXPECT_TRUE(run.messages.starts_with("PdfTool: 源文件读取时需要的内存超过了上限")) << run.messages;
  EXPECT_EQ(NamesIn(scratch.path()), (std::vector<std::string>{"bomb.pdf", "messages"}));
}

TEST(PdfToolHostile, CompressesTheCheckedDocumentWhenItsPathIsReplacedAfterTheCheck) {
  ScratchFolder scratch;
  std::string messages, manual;
  ASSERT_TRUE(WritePdfFromPostScript(ManualPostScript(12), scratch / "manual.pdf", &messages)) << messages;
  ASSERT_TRUE(platform::ReadWholeFile(scratch / "manual.pdf", manual));
  const std::string manualText = TextOf(scratch / "manual.pdf");
  for (const std::string& before : {std::string(), std::string("a line before the header\n")}) {
    const std::string source = scratch / "source.pdf", output = scratch / "source_new.pdf";
    ASSERT_TRUE(platform::WriteWholeFile(source, before + manual));
    // Another document, of one page, takes the source's path once the source has been checked.
    ASSERT_TRUE(platform::WriteWholeFile(scratch / "other.pdf", ImagePdf(600, 400)));
    pdftool::CompressionRequest request{source, output, 75, {}};
    request.afterCheck = [&] { ASSERT_EQ(std::rename((scratch / "other.pdf").c_str(), source.c_str()), 0); };
    const pdftool::CompressionResult result = pdftool::CompressPdf(request);
    EXPECT_TRUE(result.ok) << before << result.message;
    EXPECT_EQ(result.warning, "") << before;
    EXPECT_EQ(PageCountOf(output), 12) << before;
    EXPECT_TRUE(TextOf(output) == manualText) << before;
    EXPECT_EQ(PageCountOf(source), 1) << before;
    unlink(output.c_str());
  }
}

// The seeks that the copy may make before the next one fails.
int gSeeksBeforeFailure = -1;

off_t SeekFailingInTurn(int fd, off_t offset, int whence) {
  if (gSeeksBeforeFailure-- == 0) {
    errno = EIO;
    return -1;
  }
  return lseek(fd, offset, whence);
}

TEST(PdfToolHostile, TheCopyOfASourceFailsOnAnyErrorAndWritesNothing) {
  ScratchFolder scratch;
  // Three stretches of data with holes between them, and the bytes before the header that the copy leaves out.
  const std::string source = scratch / "sparse.pdf", copy = scratch / "copy.pdf";
  const std::int64_t stretch = 1 << 20;
  {
    std::ofstream file(source, std::ios::binary);
    for (char mark : {'a', 'b', 'c'}) {
      file.seekp((mark - 'a') * stretch);
      file << (mark == 'a' ? "before\n%PDF-1.4\n" : "") << std::string(8192, mark);
    }
  }
  const std::string expected = [&] {
    std::string bytes;
    platform::ReadWholeFile(source, bytes);
    return bytes.substr(7);
  }();
  std::string reason;
  // Every seek, in turn, fails once; the copy that found no error has every stretch.
  for (int seeks = 0; seeks <= 8; ++seeks) {
    ASSERT_TRUE(platform::WriteWholeFile(copy, "what was there"));
    gSeeksBeforeFailure = seeks;
    reason.clear();
    const pdftool::CopyOutcome outcome = pdftool::CopyFileFrom(source, 7, copy, reason, SeekFailingInTurn);
    const bool failed = gSeeksBeforeFailure < 0;
    std::string written;
    ASSERT_TRUE(platform::ReadWholeFile(copy, written));
    if (failed) {
      EXPECT_EQ(outcome, pdftool::CopyOutcome::kFailed) << seeks;
      EXPECT_EQ(reason, std::strerror(EIO)) << seeks;
      EXPECT_TRUE(written == "what was there") << seeks;
    } else {
      EXPECT_EQ(outcome, pdftool::CopyOutcome::kCopied) << seeks << ": " << reason;
      EXPECT_TRUE(written == expected) << seeks;
    }
  }
  // A write that finds no room.
  EXPECT_EQ(pdftool::CopyFileFrom(source, 7, "/dev/full", reason), pdftool::CopyOutcome::kNoRoom);
  EXPECT_EQ(reason, std::strerror(ENOSPC));
}

}  // namespace
}  // namespace zuvola::testing

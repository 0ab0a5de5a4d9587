// PdfTool's own memory and time beside Ghostscript alone on a document that makes Ghostscript print without end.
//
// The document is small (a few kilobytes): one page that draws a form four levels deep, ten times at each level,
// whose innermost form selects a font the page does not have, so that Ghostscript prints a line at each selection.
// Ghostscript alone runs with pdfwrite and its messages thrown away; PdfTool runs at the default quality (75), and
// once more on the same document with a single selection, its baseline. Every row reports:
//   seconds        the wall-clock time of the run
//   peak_mb        the peak resident memory of that row's own program (for PdfTool, PdfTool itself without its
//                  children, sampled from /proc while it runs; for Ghostscript, gs)
//   message_mb     what Ghostscript printed (Ghostscript row only)
//   selections     the font selections that the document makes
//   exit_ok        1 when the program ended well; PdfTool fails when Ghostscript uses up its processor time (two
//                  minutes for a page), which a slow machine may reach at two million selections
// Goal: PdfTool's peak on the flood stays within a few MB of its baseline, its time close to Ghostscript's.
// Run by hand: build/bench/pdftool_message_flood_bench [--selections=N] (default 2,000,000: tens of minutes)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "jobs/converters.h"
#include "jobs_test_support.h"
#include "pdf_samples.h"
#include "platform/paths.h"

extern char** environ;

namespace zuvola::testing {
namespace {

long gSelections = 2000000;

ScratchFolder& Scratch() {
  static ScratchFolder scratch;
  return scratch;
}

// The document that selects a missing font `selections` times (rounded to a multiple of 10,000); its path.
std::string FloodDocument(long selections) {
  const long innermost = std::max(1L, selections / 10000);
  auto form = [](const std::string& resources, const std::string& content) {
    return Stream("/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Resources << " + resources + " >>", content);
  };
  std::string select = "BT ";
  for (long i = 0; i < innermost; ++i) select += "/F9 1 Tf ";
  select += "ET";
  std::string tenTimes;
  for (int i = 0; i < 10; ++i) tenTimes += "/X Do ";
  // Objects: 1 catalogue, 2 pages, 3 page, 4 font, 5 innermost form, 6 to 8 the forms around it, 9 the page's content.
  const std::string pdf = AssemblePdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /X 8 0 R >> >> "
      "/Contents 9 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      form("/Font << /F1 4 0 R >>", selections < 10000 ? "BT /F9 1 Tf ET" : select),
      form("/XObject << /X 5 0 R >>", tenTimes),
      form("/XObject << /X 6 0 R >>", tenTimes),
      form("/XObject << /X 7 0 R >>", tenTimes),
      Stream("", tenTimes),
  });
  const std::string path = Scratch() / ("flood-" + std::to_string(selections) + ".pdf");
  if (!platform::WriteWholeFile(path, pdf)) std::abort();
  return path;
}

// The peak resident memory in MB that /proc reports for the process.
double PeakMegabytes(pid_t process) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::atof(line.c_str() + 6) / 1024;
  }
  return 0;
}

struct Run {
  bool ok = false;
  double seconds = 0, peakMegabytes = 0;
};

// Runs the program with its output into the file given, sampling its own peak memory until it ends.
Run RunSampled(const std::vector<std::string>& arguments, const std::string& outputPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t process = 0;
  Run run;
  if (posix_spawn(&process, argv[0], &actions, nullptr, argv.data(), environ) != 0) return run;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // The process is left unreaped (WNOWAIT) once it ends, so its last peak can still be read.
  siginfo_t ended{};
  while (true) {
    run.peakMegabytes = std::max(run.peakMegabytes, PeakMegabytes(process));
    ended.si_pid = 0;
    if (waitid(P_PID, static_cast<id_t>(process), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  waitpid(process, &status, 0);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

void Measure(benchmark::State& state, bool pdfTool, long selections) {
  const std::string source = FloodDocument(selections), output = Scratch() / "out.pdf";
  const std::string messages = Scratch() / "messages";
  Run run;
  for (auto _ : state) {
    unlink(output.c_str());
    run = pdfTool ? RunSampled({std::string(ZUVOLA_DIST_DIR) + "/PdfTool", "0", source, "", "", output, "75", "0"},
                               messages)
                  : RunSampled({FindProgramOnPath("gs"), "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                "-sOutputFile=" + output, source},
                               messages);
    state.SetIterationTime(run.seconds);
  }
  // A run that Ghostscript's processor-time bound ends still shows what PdfTool held until then.
  state.counters["exit_ok"] = run.ok ? 1 : 0;
  state.counters["seconds"] = run.seconds;
  state.counters["peak_mb"] = run.peakMegabytes;
  state.counters["selections"] = static_cast<double>(selections);
  if (!pdfTool) state.counters["message_mb"] = static_cast<double>(platform::FileSize(messages)) / (1 << 20);
}

void Register() {
  const struct {
    const char* name;
    bool pdfTool;
    long selections;
  } rows[] = {{"Ghostscript/flood", false, gSelections},
              {"PdfTool/baseline", true, 1},
              {"PdfTool/flood", true, gSelections}};
  for (const auto& row : rows) {
    benchmark::RegisterBenchmark(row.name,
                                 [row](benchmark::State& state) { Measure(state, row.pdfTool, row.selections); })
        ->UseManualTime()
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
  }
}

}  // namespace
}  // namespace zuvola::testing

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--selections=", 13) == 0) zuvola::testing::gSelections = std::atol(argv[i] + 13);
  }
  benchmark::Initialize(&argc, argv);
  zuvola::testing::Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// PdfTool's processor time beside Ghostscript's /ebook preset on documents of many trivial pages.
//
// Each document (one short line of text a page, in a standard font that is not embedded) is compressed once by
// PdfTool at the PDF panel's default quality (75) and once by gs with -dPDFSETTINGS=/ebook, from the same source, one
// after the other in the same run. Every row reports:
//   cpu_seconds      the processor time (user and system) of that row's program and of every process it started
//   pages            the document's pages
//   ratio_to_ebook   the PdfTool row's processor time over /ebook's (goal: at most 1.3 at every size)
// The row's time is the same processor time. PdfTool's own steps (checking the source, packing the objects, reading
// the output back) are what the ratio shows; Ghostscript's drawing of the pages is common to both.
// Run by hand: build/bench/pdftool_page_count_bench (about ten minutes of processor time for the three sizes)
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "jobs/converters.h"
#include "jobs_test_support.h"
#include "pdf_samples.h"
#include "pdftool_scan_samples.h"
#include "platform/paths.h"

namespace zuvola::testing {
namespace {

constexpr int kPageCounts[] = {5000, 10000, 20000};

std::string PdfTool() { return std::string(ZUVOLA_DIST_DIR) + "/PdfTool"; }

ScratchFolder& Scratch() {
  static ScratchFolder scratch;
  return scratch;
}

// The document of that many pages, written once; its path.
const std::string& TrivialPages(int pages) {
  static std::map<int, std::string> paths;
  if (!paths.contains(pages)) {
    std::vector<std::string> contents;
    for (int page = 1; page <= pages; ++page) {
      contents.push_back(Stream("", "BT /F1 12 Tf 72 770 Td (Page " + std::to_string(page) + ") Tj ET"));
    }
    paths[pages] = Scratch() / ("pages-" + std::to_string(pages) + ".pdf");
    if (!platform::WriteWholeFile(paths[pages], PagesPdf(contents))) std::abort();
  }
  return paths[pages];
}

// The processor time of this program's ended children so far, in seconds.
double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// /ebook's processor time by page count, for the PdfTool rows' ratio.
std::map<int, double>& EbookSeconds() {
  static std::map<int, double> seconds;
  return seconds;
}

void Measure(benchmark::State& state, int pages, bool pdfTool) {
  const std::string& source = TrivialPages(pages);
  const std::string output = Scratch() / "out.pdf";
  double seconds = 0;
  bool ok = true;
  for (auto _ : state) {
    const double before = ChildrenCpuSeconds();
    std::string messages;
    ok = pdfTool ? RunProgram(PdfTool(), {"", "0", source, "", "", output, "75", "0"}, &messages) == 0
                 : CompressWithEbook(source, output) > 0;
    seconds = ChildrenCpuSeconds() - before;
    state.SetIterationTime(seconds);
  }
  if (!ok) state.SkipWithError("the program failed");
  state.counters["cpu_seconds"] = seconds;
  state.counters["pages"] = pages;
  if (!pdfTool) EbookSeconds()[pages] = seconds;
  if (pdfTool && EbookSeconds()[pages] > 0) state.counters["ratio_to_ebook"] = seconds / EbookSeconds()[pages];
}

void Register() {
  for (int pages : kPageCounts) {
    const std::string size = std::to_string(pages) + "_trivial_pages";
    benchmark::RegisterBenchmark(("GhostscriptEbook/" + size).c_str(),
                                 [pages](benchmark::State& state) { Measure(state, pages, false); })
        ->UseManualTime()
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark(("PdfTool/" + size).c_str(),
                                 [pages](benchmark::State& state) { Measure(state, pages, true); })
        ->UseManualTime()
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
  }
}

}  // namespace
}  // namespace zuvola::testing

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  zuvola::testing::Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

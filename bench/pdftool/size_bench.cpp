// PdfTool's file sizes beside Ghostscript's /ebook preset, on generated documents.
//
// Each document is compressed by PdfTool at the PDF panel's default quality (75) and by gs with
// -dPDFSETTINGS=/ebook, from the same source. Every row times one of the two and reports:
//   source_bytes    the document's size
//   output_bytes    the size of what that row's program wrote
//   ratio_to_ebook  the PdfTool row's output over /ebook's (goal: at most 0.9 on text documents, at most 1.0 on all)
// The documents: manuals written by Ghostscript from PostScript (embedded fonts, links, outlines), as office
// programs export them; text pages written by hand with a standard font that is not embedded; and scans, each page
// one grey picture at 150 or 300 dots per inch.
// Run by hand: build/bench/pdftool_size_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "jobs/converters.h"
#include "jobs_test_support.h"
#include "pdf_samples.h"
#include "platform/paths.h"

namespace zuvola::testing {
namespace {

std::string PdfTool() { return std::string(ZUVOLA_DIST_DIR) + "/PdfTool"; }

ScratchFolder& Scratch() {
  static ScratchFolder scratch;
  return scratch;
}

// Plain text pages in Helvetica, which the file names but does not embed.
std::string HandWrittenTextPdf(int pages) {
  std::vector<std::string> contents;
  std::uint32_t seed = 11;
  for (int page = 1; page <= pages; ++page) {
    std::string text = "BT /F1 10 Tf 56 780 Td 14 TL\n";
    for (int line = 1; line <= 50; ++line) {
      text += "(" + ManualLineText(page, line) + ": " + GeneratedSentence(seed, 11) + ") '\n";
    }
    contents.push_back(Stream("", text + "ET"));
  }
  return PagesPdf(contents);
}

// The documents, by name, written once into the scratch folder; the value is the path.
const std::map<std::string, std::string>& Documents() {
  static const std::map<std::string, std::string> documents = [] {
    std::map<std::string, std::string> paths;
    std::string messages;
    for (int pages : {20, 120}) {
      std::string path = Scratch() / ("manual-" + std::to_string(pages) + ".pdf");
      if (!WritePdfFromPostScript(ManualPostScript(pages), path, &messages)) std::abort();
      paths["text/manual_" + std::to_string(pages) + "_pages"] = path;
    }
    paths["text/plain_60_pages"] = Scratch() / "plain.pdf";
    platform::WriteWholeFile(paths["text/plain_60_pages"], HandWrittenTextPdf(60));
    for (int dotsPerInch : {150, 300}) {
      std::string name = "scan/" + std::to_string(dotsPerInch) + "dpi_4_pages";
      paths[name] = Scratch() / ("scan-" + std::to_string(dotsPerInch) + ".pdf");
      platform::WriteWholeFile(paths[name], ScanLikePdf(4, dotsPerInch));
    }
    return paths;
  }();
  return documents;
}

std::int64_t CompressWithPdfTool(const std::string& source, const std::string& output) {
  std::string messages;
  if (RunProgram(PdfTool(), {"", "0", source, "", "", output, "75", "0"}, &messages) != 0) return -1;
  return platform::FileSize(output);
}

std::int64_t CompressWithEbook(const std::string& source, const std::string& output) {
  std::string messages;
  if (RunProgram(FindProgramOnPath("gs"),
                 {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-dPDFSETTINGS=/ebook",
                  "-sOutputFile=" + output, "-f", source},
                 &messages) != 0) {
    return -1;
  }
  return platform::FileSize(output);
}

std::int64_t EbookSize(const std::string& name) {
  static std::map<std::string, std::int64_t> sizes;
  if (!sizes.contains(name)) sizes[name] = CompressWithEbook(Documents().at(name), Scratch() / "ebook-once.pdf");
  return sizes[name];
}

void Measure(benchmark::State& state, const std::string& name, bool pdfTool) {
  const std::string& source = Documents().at(name);
  const std::string output = Scratch() / "out.pdf";
  std::int64_t size = 0;
  for (auto _ : state) size = pdfTool ? CompressWithPdfTool(source, output) : CompressWithEbook(source, output);
  if (size < 0) state.SkipWithError("the program failed");
  state.counters["source_bytes"] = static_cast<double>(platform::FileSize(source));
  state.counters["output_bytes"] = static_cast<double>(size);
  if (pdfTool) state.counters["ratio_to_ebook"] = static_cast<double>(size) / static_cast<double>(EbookSize(name));
}

void Register() {
  for (const auto& [name, path] : Documents()) {
    benchmark::RegisterBenchmark(("PdfTool/" + name).c_str(),
                                 [name = name](benchmark::State& state) { Measure(state, name, true); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark(("GhostscriptEbook/" + name).c_str(),
                                 [name = name](benchmark::State& state) { Measure(state, name, false); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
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

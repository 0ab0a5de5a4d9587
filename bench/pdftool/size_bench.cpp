// PdfTool's file sizes beside Ghostscript's /ebook preset, on generated documents.
//
// Each document is compressed by PdfTool at the PDF panel's default quality (75) and by gs with
// -dPDFSETTINGS=/ebook, from the same source. Every row times one of the two and reports:
//   source_bytes    the document's size
//   output_bytes    the size of what that row's program wrote
//   ratio_to_ebook  the PdfTool row's output over /ebook's (goal: at most 0.9 on text documents, at most 1.0 on all)
//   psnr_db         on scans: the fidelity of that row's output to the source, both drawn at 150 dots per inch (the
//                   peak signal-to-noise ratio over all pixels, in decibels; higher is closer)
//   psnr_to_ebook_db  the PdfTool row's PSNR minus /ebook's (goal on scans: at least -0.5 at a ratio of at most 1.0)
// The documents: manuals written by Ghostscript from PostScript (embedded fonts, links, outlines), as office
// programs export them; text pages written by hand with a standard font that is not embedded; scans, each page one
// grey picture at 150 or 300 dots per inch; and scans as scanners write them, one page of JPEG at 300 dots per inch:
// a photo, and a text page on noisy grey paper.
// Run by hand: build/bench/pdftool_size_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "jobs/converters.h"
#include "jobs_test_support.h"
#include "pdf_samples.h"
#include "pdftool_scan_samples.h"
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
    paths["scan/photo_300dpi_jpeg"] = Scratch() / "photo-jpeg.pdf";
    paths["scan/text_on_noisy_paper_300dpi_jpeg"] = Scratch() / "paper-jpeg.pdf";
    if (!WriteAsJpegScan(PicturePagePdf(PhotoScanImage()), paths["scan/photo_300dpi_jpeg"]) ||
        !WriteAsJpegScan(PicturePagePdf(ScanImage(2480, 3508, 0)), paths["scan/text_on_noisy_paper_300dpi_jpeg"])) {
      std::abort();
    }
    return paths;
  }();
  return documents;
}

// The pages drawn at 150 dots per inch as one RGB raster (the PPM files' pixel bytes, one page after the other).
std::string Drawn(const std::string& path) {
  const std::string raster = path + ".ppm";
  std::string messages, pixels;
  RunGhostscriptWith({"-sDEVICE=ppmraw", "-r150", "-sOutputFile=" + raster, "-f", path}, &messages);
  platform::ReadWholeFile(raster, pixels);
  unlink(raster.c_str());
  return pixels;
}

// The peak signal-to-noise ratio of the file's drawing to the source's, in decibels; 0 when they differ in size.
double PsnrTo(const std::string& source, const std::string& path) {
  static std::map<std::string, std::string> sourceDrawings;
  if (!sourceDrawings.contains(source)) sourceDrawings[source] = Drawn(source);
  const std::string& expected = sourceDrawings[source];
  const std::string actual = Drawn(path);
  if (actual.size() != expected.size() || actual.empty()) return 0;
  double squares = 0;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    double difference = static_cast<unsigned char>(actual[i]) - static_cast<double>(static_cast<unsigned char>(expected[i]));
    squares += difference * difference;
  }
  double meanSquare = squares / static_cast<double>(actual.size());
  return meanSquare == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / meanSquare);
}

std::int64_t CompressWithPdfTool(const std::string& source, const std::string& output) {
  std::string messages;
  if (RunProgram(PdfTool(), {"", "0", source, "", "", output, "75", "0"}, &messages) != 0) return -1;
  return platform::FileSize(output);
}

struct EbookResult {
  std::int64_t size = 0;
  double psnr = 0;
};

const EbookResult& Ebook(const std::string& name) {
  static std::map<std::string, EbookResult> results;
  if (!results.contains(name)) {
    const std::string& source = Documents().at(name);
    const std::string output = Scratch() / "ebook-once.pdf";
    results[name].size = CompressWithEbook(source, output);
    if (name.starts_with("scan/")) results[name].psnr = PsnrTo(source, output);
  }
  return results[name];
}

void Measure(benchmark::State& state, const std::string& name, bool pdfTool) {
  const std::string& source = Documents().at(name);
  const std::string output = Scratch() / "out.pdf";
  std::int64_t size = 0;
  for (auto _ : state) size = pdfTool ? CompressWithPdfTool(source, output) : CompressWithEbook(source, output);
  if (size < 0) state.SkipWithError("the program failed");
  state.counters["source_bytes"] = static_cast<double>(platform::FileSize(source));
  state.counters["output_bytes"] = static_cast<double>(size);
  const bool scan = name.starts_with("scan/");
  const double psnr = scan ? PsnrTo(source, output) : 0;
  if (scan) state.counters["psnr_db"] = psnr;
  if (pdfTool) {
    state.counters["ratio_to_ebook"] = static_cast<double>(size) / static_cast<double>(Ebook(name).size);
    if (scan) state.counters["psnr_to_ebook_db"] = psnr - Ebook(name).psnr;
  }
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

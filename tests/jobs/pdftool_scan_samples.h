// Scanned pages as scanners write them, for PdfTool's tests and benchmarks: one A4 page of JPEG at 300 dots per inch.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "jobs/converters.h"
#include "jobs_test_support.h"
#include "pdf_samples.h"
#include "platform/paths.h"

namespace zuvola::testing {

// Runs Ghostscript quietly and safely, in batch mode, with the given options; its exit code.
inline int RunGhostscriptWith(std::vector<std::string> options, std::string* messages) {
  options.insert(options.begin(), {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE"});
  return RunProgram(FindProgramOnPath("gs"), options, messages);
}

// A photo at 300 dots per inch filling an A4 page: smooth light and colour, fine texture and sharp edges.
inline std::string PhotoScanImage() {
  const int width = 2480, height = 3508;
  std::string pixels;
  pixels.reserve(static_cast<std::size_t>(width) * height * 3);
  std::uint32_t seed = 99;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      double grain = static_cast<double>((seed >> 24) % 13) - 6;
      double light = 90 + 60 * std::sin(x * 0.0021 + y * 0.0013) + 30 * std::cos(y * 0.0047);
      double texture = 18 * std::sin(x * 0.21) * std::sin(y * 0.17 + x * 0.013);
      bool inside = (x - 1300) * (x - 1300) + (y - 1600) * (y - 1600) < 700 * 700;
      double shade = light + texture + grain + (inside ? 50 : 0);
      auto clamp = [](double value) { return static_cast<char>(std::lround(std::fmin(255.0, std::fmax(0.0, value)))); };
      pixels += clamp(shade + 40 * std::sin(x * 0.003));
      pixels += clamp(shade * 0.9 + (inside ? -30 : 10));
      pixels += clamp(shade * 0.7 + 50 * std::cos(y * 0.002));
    }
  }
  return Stream("/Type /XObject /Subtype /Image /Width 2480 /Height 3508 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                pixels);
}

// One A4 page filled by the picture.
inline std::string PicturePagePdf(const std::string& picture) {
  return AssemblePdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /Im0 4 0 R >> >> "
      "/Contents 5 0 R >>",
      picture,
      Stream("", "q 595 0 0 842 0 0 cm /Im0 Do Q"),
  });
}

// Writes the page as a scanner's PDF: its picture as a fine JPEG at its full resolution.
inline bool WriteAsJpegScan(const std::string& page, const std::string& path) {
  const std::string raw = path + ".raw.pdf";
  if (!platform::WriteWholeFile(raw, page)) return false;
  const std::string fine = "<< /QFactor 0.15 /Blend 1 /HSamples [1 1 1 1] /VSamples [1 1 1 1] >>";
  std::string messages;
  int exitCode = RunGhostscriptWith(
      {"-sDEVICE=pdfwrite", "-dDownsampleColorImages=false", "-dDownsampleGrayImages=false",
       "-dAutoFilterColorImages=false", "-dAutoFilterGrayImages=false", "-dColorImageFilter=/DCTEncode",
       "-dGrayImageFilter=/DCTEncode", "-sOutputFile=" + path, "-c",
       "<< /ColorImageDict " + fine + " /GrayImageDict " + fine + " >> setdistillerparams", "-f", raw},
      &messages);
  unlink(raw.c_str());
  return exitCode == 0;
}

// Runs Ghostscript's /ebook preset on the source; the size of what it wrote, or -1 when it failed.
inline std::int64_t CompressWithEbook(const std::string& source, const std::string& output) {
  std::string messages;
  if (RunGhostscriptWith({"-sDEVICE=pdfwrite", "-dPDFSETTINGS=/ebook", "-sOutputFile=" + output, "-f", source},
                         &messages) != 0) {
    return -1;
  }
  return platform::FileSize(output);
}

}  // namespace zuvola::testing

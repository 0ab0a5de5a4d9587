// Compressing one PDF file with Ghostscript into a new file.
#pragma once

#include <string>

namespace zuvola::pdftool {

struct CompressionRequest {
  std::string sourcePath;  // absolute path of the PDF to compress
  std::string outputPath;  // absolute path of the file to write
  int quality = 75;        // 1 to 100: higher keeps more image detail and resolution
};

struct CompressionResult {
  bool ok = false;
  std::string message;  // what went wrong, for the user, when not ok
};

// Compresses the source into the output. The work goes into a temporary file beside the output, which is renamed
// onto the output only when all went well, so a failure leaves no partial output. When the compressed file would be
// larger than the source, the output is a copy of the source. The source is never written.
CompressionResult CompressPdf(const CompressionRequest& request);

// True when the file's first 1024 bytes hold a PDF header ("%PDF-"), where PDF readers look for it.
bool LooksLikePdf(const std::string& path);

// The image resolution in dots per inch that a quality asks for: 3 per quality point, between 36 and 300.
int ImageResolutionFor(int quality);

// The JPEG quantisation factor that a quality asks for, on the scale of the IJG quality setting (75 gives 0.5).
double JpegQuantisationFactorFor(int quality);

}  // namespace zuvola::pdftool

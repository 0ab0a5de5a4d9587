// Compressing one PDF file with Ghostscript into a new file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zuvola::pdftool {

struct CompressionRequest {
  std::string sourcePath;  // absolute path of the PDF to compress
  std::string outputPath;  // absolute path of the file to write
  int quality = 75;        // 0 to 100: higher keeps more image detail and resolution; 0 is the lowest
  // Called once the source has been checked, before anything reads it again; tests change the source's path there.
  std::function<void()> afterCheck;
};

struct CompressionResult {
  bool ok = false;
  std::string message;  // what went wrong, for the user, when not ok
  std::string warning;  // when ok: why the output is only a copy of the source, for the user; "" otherwise
};

// Compresses the source into the output: Ghostscript draws the document anew with its pictures resampled and
// re-encoded, then its objects are packed into object streams. Only a file that the PDF parser opens as a PDF
// document with pages is taken, checked where it is before anything is written. The source is opened once, and
// every later reading goes through that open file, so what was checked is what is compressed even when its path
// comes to name another file. Ghostscript reads it so when it starts with its PDF header, else a copy from its header
// on (holding only the source's data, and made only when it fits) in a temporary folder of this run's own. Every
// reader of the source, the check and Ghostscript alike, runs in a child process with bounded memory, and
// Ghostscript's processor time is bounded too: a document that needs more memory is refused. The work goes into a
// temporary file beside the output, which is read back and renamed onto the output only when it is a PDF document
// with the source's pages, so a failure (a full disk among them) leaves no partial output; Ghostscript's failures to
// write its files fail the run. An existing output that is not a regular file is never replaced, nor is a file
// that appeared at the output's path while it ran. The output keeps the source's encryption and permissions, and
// its bookmarks, links, form fields, attachments and annotations (structure_keeping.h). When the compressed file
// would be larger than the source, the output is a copy of the source; so it is, with a warning, when Ghostscript
// reported an error or a loss of content for the document, because its file may then lack part of the content, and
// when the source's encryption cannot be kept. So it is too, with a warning naming what would have been lost, when
// the smaller file lacks anything that the source holds as content_check.h counts it (the pictures each page draws,
// links, annotations, fields, bookmarks, attachments, page size and orientation, text that can be searched),
// whatever Ghostscript said. The source is never written.
CompressionResult CompressPdf(const CompressionRequest& request);

// The position of the PDF header ("%PDF-") in the file's first 1024 bytes, where PDF readers look for it; -1 when it
// is not there.
std::int64_t PdfHeaderOffset(const std::string& path);

// The image resolution in dots per inch that a quality asks for: 2 per quality point up to 150 at quality 75 (at
// least 36), then 6 per point up to 300 at 100. The default quality thus gives the resolution of an e-book, and only
// the top quarter of the scale spends the size that print resolutions take.
int ImageResolutionFor(int quality);

// The JPEG quantisation factor that a quality asks for: the IJG quality setting's factor times 1.6, so that the
// default quality 75 gives 0.8, a little coarser than an e-book's 0.76 (on pictures averaged down to the e-book's
// resolution it keeps their fidelity within a few hundredths of a decibel, at a few per cent fewer bytes); quality 0
// is taken as the IJG scale's lowest setting, 1.
double JpegQuantisationFactorFor(int quality);

}  // namespace zuvola::pdftool

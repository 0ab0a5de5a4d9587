// Packing a PDF file's objects tighter without touching what the pages show.
#pragma once

#include <string>

namespace zuvola::pdftool {

struct PackingResult {
  bool ok = false;
  std::string message;  // why the file was not packed, when not ok
};

// Writes the PDF at inputPath again into outputPath (an existing file, which is overwritten): the small objects go
// into compressed object streams, Flate-compressed streams are compressed again at the strongest level and streams
// stored without compression are compressed. Pages, their content, fonts, images, annotations and links are copied
// as they are. A file that can be read only after repairs is not packed: its repaired reading might differ from the
// one that its readers make.
PackingResult PackPdf(const std::string& inputPath, const std::string& outputPath);

}  // namespace zuvola::pdftool

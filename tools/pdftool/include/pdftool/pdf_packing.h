// Reading PDF files as PDF readers do, and packing a PDF file's objects tighter without touching what the pages show.
#pragma once

#include <string>

class QPDF;

namespace zuvola::pdftool {

// What the PDF parser makes of a file.
struct PdfFacts {
  bool opened = false;   // the parser read it as a PDF document with its page tree
  std::string message;   // why it could not, when not opened
  int pages = 0;
  bool encrypted = false;
  bool repaired = false;  // it could be read only after repairs (a damaged cross-reference table, for instance)
  bool tooLarge = false;  // its reading needed more memory than a reader may take (kReaderAddressSpace)
  // Text of it that Ghostscript would print holds a line break (document_text.h); looked for only when asked.
  bool printsLineBreaks = false;
};

// Opens the file as a PDF document with the empty user password, as a reader opens it without asking for one. A
// damaged file is repaired as readers repair it, by reading it whole for its objects, unless repairs is false.
// Whether text of it that Ghostscript would print holds a line break is looked for when lineBreaks is true.
PdfFacts ReadPdfFacts(const std::string& path, bool repairs = true, bool lineBreaks = false);

// ReadPdfFacts in a child process whose address space is bounded (bounded_process.h): the parser unpacks a
// document's object streams in memory, and a small file built to unpack to gigabytes is refused as too large instead
// of taking the machine's memory. Any other end of the child leaves the file not opened.
PdfFacts ReadPdfFactsBounded(const std::string& path, bool repairs = true, bool lineBreaks = false);

struct PackingResult {
  bool ok = false;
  std::string message;  // why the file was not packed, when not ok
};

// Writes the PDF at inputPath again into outputPath (an existing file, which is overwritten): the small objects go
// into compressed object streams, Flate-compressed streams are compressed again at the strongest level and streams
// stored without compression are compressed. Pages, their content, fonts, images, annotations and links are copied
// as they are. When encryptionSourcePath is not empty, the written file is encrypted as the PDF file there is, with
// its passwords and permissions. A file that can be read only after repairs is not packed: its repaired reading
// might differ from the one that its readers make. Every write is checked: a file that could not be written whole
// is reported as not packed.
PackingResult PackPdf(const std::string& inputPath, const std::string& outputPath,
                      const std::string& encryptionSourcePath = {});

// Writes the document into outputPath (an existing file, which is overwritten) as PackPdf writes it, encrypted as
// encryptionSource is when that is given, else as the document itself was read. The library's errors are thrown.
PackingResult WritePackedPdf(QPDF& pdf, const std::string& outputPath, QPDF* encryptionSource = nullptr);

// PackPdf in a child process whose address space is bounded, as ReadPdfFactsBounded: the file whose encryption is
// copied is the source itself.
PackingResult PackPdfBounded(const std::string& inputPath, const std::string& outputPath,
                             const std::string& encryptionSourcePath = {});

}  // namespace zuvola::pdftool

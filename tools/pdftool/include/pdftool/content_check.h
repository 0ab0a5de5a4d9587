// What a PDF document holds for its reader, counted page by page, and what a compressed version of it lost.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "pdftool/bounded_process.h"

namespace zuvola::pdftool {

// What one page shows and offers.
struct PageContent {
  int images = 0;        // pictures the page draws: image objects and inline images, inside its forms too, per use
  int maskedImages = 0;  // of those, the pictures drawn through a soft mask (their transparency)
  int links = 0;         // link annotations whose target is a page of the document or a web address
  // Fonts that the page's text is shown in and whose characters a reader can tell (searched, copied): those with a
  // Unicode map, and those of one-byte codes whose encoding names every glyph by its standard name.
  int unicodeFonts = 0;
  // The visible area (the crop box within the media box) as the reader shows it, turned by the page's rotation.
  double width = 0, height = 0;
  // Annotations by subtype ("Link", "Widget", "FileAttachment", ...), "Other" for a subtype that is no PDF name.
  std::map<std::string, int> annotations;
  // The characters of the page's text whose Unicode values a reader can tell, each with how often it is shown
  // (white space left out, ligatures as their letters): what a search or a copy of the page finds.
  std::map<char32_t, int> characters;
};

// What a document holds.
struct DocumentContent {
  bool read = false;      // the document could be read; the rest holds only then
  bool tooLarge = false;  // its reading needed more memory than a reader may take (kReaderAddressSpace)
  std::string message;    // why it could not be read
  std::vector<PageContent> pages;
  int bookmarks = 0;    // outline items
  int fields = 0;       // form fields that hold a value (the terminal fields of the interactive form)
  int attachments = 0;  // files in the document's embedded files
};

// Reads what the document holds, with the PDF parser, repairing a damaged file as readers do unless repairs is
// false. Only the page contents are decoded, never the pictures.
DocumentContent ReadDocumentContent(const std::string& path, bool repairs = true);

// ReadDocumentContent in a child process whose address space is bounded, as ReadPdfFactsBounded reads, and whose
// processor time is bounded too: a document of a megabyte or two, which Ghostscript draws in seconds, can be built
// to make the reading of its text take hours (a hundred thousand code ranges that every code is looked up in, a
// font whose encoding every one of a hundred thousand font selections looks over anew). Such a reading ends unread.
DocumentContent ReadDocumentContentBounded(const std::string& path, bool repairs = true,
                                           int cpuSeconds = kGhostscriptCpuSecondsCeiling);

// The record as one line of text per page after a line for the document, and back: how the bounded child hands it
// over. Parsing a text that is no such record gives a record that was not read.
std::string SerializeContent(const DocumentContent& content);
DocumentContent ParseContent(const std::string& text);

// What the output lacks of what the source holds, each named for the user (in Chinese) with its count and the first
// of its pages; empty when the output keeps everything counted. Pages are matched by their order. Only what the
// output has less of counts: a compressor may merge equal pictures or draw a picture inline instead of as an object,
// but each page still draws each of them as often.
std::vector<std::string> LostContent(const DocumentContent& source, const DocumentContent& output);

// Reads both documents bounded and compares them: "" when the output keeps what the source holds, otherwise the
// lines for the user's warning, naming what the output would lose (or that the comparison could not be made, which
// the output cannot then be trusted with either).
// Each reading may take cpuSeconds of processor time.
std::string ContentLossWarning(const std::string& sourcePath, const std::string& outputPath, bool sourceRepairs,
                               int cpuSeconds = kGhostscriptCpuSecondsCeiling);

}  // namespace zuvola::pdftool

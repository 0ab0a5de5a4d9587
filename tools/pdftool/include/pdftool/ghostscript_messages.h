// Reading Ghostscript's messages about the document it was given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zuvola::pdftool {

// Only the forms of Ghostscript's own messages count: its error lines ("Error: /<error> in <operator>", "... ERROR:
// <error> (<code>) on closing <device> device."), its notes led by asterisks whose first word is "Error", the fixed
// texts of its warnings, and the entries of its own lists. A line that repeats text of the document (a font being
// loaded, the producer of a repaired file) counts for nothing, whatever words it holds.
//
// Ghostscript may print without end (a document that selects a font millions of times prints a line each time), so
// the messages are read as they come and only what a verdict and a message need is kept: each classified line once,
// and the first and last few kilobytes of everything. What it keeps never grows past a few hundred kilobytes.
class GhostscriptMessages {
 public:
  // Reads the next part of what Ghostscript wrote, which may end in the middle of a line.
  void Add(std::string_view part);
  // Reads the line that Ghostscript left unfinished, if any; call once, after its last output.
  void Finish();

  // The lines that report an error in the document, or a warning that content was lost or repaired on the way
  // (damaged compressed streams, images that could not be decoded, a repaired cross-reference table, missing glyphs),
  // each once, joined by line ends; "" when there are none. Ghostscript's exit code stays 0 for all of them, and its
  // file may then lack part of the document's content. Its other warnings are not errors.
  std::string DocumentErrors() const { return Joined(documentErrors_); }
  // The lines that report an I/O error (its error "ioerror"), each once, joined by line ends. Ghostscript reports so
  // when it cannot write its output or its scratch files in the temporary folder (a full disk among the causes),
  // whatever its exit code; that is no fault of the document, and such lines are never among DocumentErrors, though
  // the pages it could not write then show as pages it could not draw.
  std::string WriteErrors() const { return Joined(writeErrors_); }
  // True when Ghostscript said that it would process no page: it could not read the document's pages at all.
  bool NoPages() const { return noPages_; }
  // What Ghostscript wrote, for a message: all of it when it was short, else its beginning and its end.
  std::string Excerpt() const;

 private:
  enum class List { kNone, kErrors, kWarnings };
  void Line(std::string_view line);
  static void Keep(std::vector<std::string>& lines, std::string_view line);
  static std::string Joined(const std::vector<std::string>& lines);

  std::string partial_;  // the line begun and not yet ended, up to its first kMaxLine bytes
  List list_ = List::kNone;
  bool inProducer_ = false, noPages_ = false;
  std::vector<std::string> documentErrors_, writeErrors_;
  std::string head_, tail_;  // tail_ is a ring of kExcerptPart bytes, its oldest byte at tailStart_
  std::size_t tailStart_ = 0, total_ = 0;
};

// The lines of the messages given whole that GhostscriptMessages finds to report an error in the document.
std::string DocumentErrorLines(std::string_view messages);

// True when DocumentErrorLines finds any line.
bool ReportsDocumentError(std::string_view messages);

// The lines of the messages given whole that GhostscriptMessages finds to report an I/O error.
std::string WriteErrorLines(std::string_view messages);

}  // namespace zuvola::pdftool

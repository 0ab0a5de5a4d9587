#include "pdftool/ghostscript_messages.h"

#include "common/text_helpers.h"

namespace zuvola::pdftool {
namespace {

bool Holds(std::string_view line, std::string_view text) { return FindText(line, text, 0, true) != std::string_view::npos; }

// Parts of Ghostscript's warnings (its notes after "warning", and the entries of the list it prints under "The
// following warnings were encountered") that say what it drew is not what the document holds.
constexpr std::string_view kLossMarkers[] = {
    "zlib",                            // a compressed stream's data is damaged; the rest of the stream is dropped
    "lacks endstream",                 // a stream whose end was guessed
    "cannot process embedded stream",  // an embedded font that could not be read, replaced by another
    "XrefStm",                         // a cross-reference stream that could not be read, and the file was repaired
    "file was repaired",
    "glyph",                           // glyphs that a font lacks, or that could not be drawn, are left out
};

bool ReportsLoss(std::string_view line) {
  for (std::string_view marker : kLossMarkers) {
    if (Holds(line, marker)) return true;
  }
  return false;
}

bool ReportsWriteError(std::string_view line) { return Holds(line, "ioerror"); }

bool ReportsError(std::string_view line) {
  // Ghostscript marks its notes with asterisks, blanks and tabs ("   **** Warning: ..."); warnings are no errors in
  // themselves.
  std::size_t text = line.find_first_not_of(" *\t");
  if (text == std::string_view::npos) return false;
  if (ReportsLoss(line)) return true;
  if (FindText(line, "warning", text, true) == text) return false;
  // The closing note under the lists of errors and warnings: the lists themselves tell what happened.
  if (Holds(line, "had errors that were repaired or ignored")) return false;
  return Holds(line, "error") || Holds(line, "Output may be incorrect");
}

// The lines for which keep(line), called on every line in order, is true, joined by line ends.
template <typename Keep>
std::string LinesWhere(std::string_view messages, Keep keep) {
  std::string lines;
  std::size_t start = 0;
  while (start < messages.size()) {
    std::size_t end = messages.find('\n', start);
    if (end == std::string_view::npos) end = messages.size();
    std::string_view line = messages.substr(start, end - start);
    start = end + 1;
    if (!keep(line)) continue;
    if (!lines.empty()) lines += '\n';
    lines += line;
  }
  return lines;
}

}  // namespace

std::string DocumentErrorLines(std::string_view messages) {
  // Ghostscript lists what it met under a heading, one entry a line, each led by a tab; an entry under the errors'
  // heading is an error whatever its words.
  bool inErrorList = false;
  return LinesWhere(messages, [&inErrorList](std::string_view line) {
    bool listEntry = line.starts_with('\t');
    if (!listEntry) inErrorList = Holds(line, "The following errors were encountered");
    return !ReportsWriteError(line) && ((listEntry && inErrorList) || ReportsError(line));
  });
}

bool ReportsDocumentError(std::string_view messages) { return !DocumentErrorLines(messages).empty(); }

std::string WriteErrorLines(std::string_view messages) { return LinesWhere(messages, ReportsWriteError); }

}  // namespace zuvola::pdftool

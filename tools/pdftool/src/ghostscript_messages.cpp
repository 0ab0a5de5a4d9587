#include "pdftool/ghostscript_messages.h"

namespace zuvola::pdftool {
namespace {

// Ghostscript repeats text of the document in its messages: the names of the fonts that it loads, the producer of a
// file that it had to repair. Only the forms of its own messages may therefore decide, each recognised by how the
// line begins, never by a word anywhere in it; a line of any other form counts for nothing, whatever words it holds.
enum class LineKind { kOther, kDocumentError, kWriteError };

// The line without the blanks and tabs that lead it.
std::string_view Trimmed(std::string_view line) {
  std::size_t text = line.find_first_not_of(" \t");
  return text == std::string_view::npos ? std::string_view() : line.substr(text);
}

// The line's text after the asterisks with which Ghostscript marks its notes ("   **** Error: ..."), and the blanks
// around them; the line itself when it has none.
std::string_view NoteText(std::string_view line) {
  std::string_view text = Trimmed(line);
  if (!text.starts_with("***")) return text;
  return Trimmed(text.substr(text.find_first_not_of('*')));
}

// True when the text starts with the word: followed by its end, a blank or a colon.
bool StartsWithWord(std::string_view text, std::string_view word) {
  if (!text.starts_with(word)) return false;
  return text.size() == word.size() || text[word.size()] == ' ' || text[word.size()] == ':';
}

// The name of the error in an error line of the PostScript interpreter ("Error: /ioerror in --showpage--") or in
// Ghostscript's report of a device that failed ("ERROR: ioerror (-12) on closing pdfwrite device."); "" when the line
// is neither.
std::string_view ErrorName(std::string_view text) {
  if (text.starts_with("Error: /")) {
    text.remove_prefix(8);
    std::size_t end = text.find(" in ");
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end);
  }
  if (text.starts_with("ERROR: ")) {
    text.remove_prefix(7);
    std::size_t end = text.find(" (");
    if (end == std::string_view::npos || text.find(") on closing ", end) == std::string_view::npos) return {};
    return text.substr(0, end);
  }
  return {};
}

// The line without the name and version with which Ghostscript leads the messages of the program itself
// ("GPL Ghostscript 10.00.0: Unrecoverable error, exit code 1").
std::string_view WithoutProgramName(std::string_view line) {
  std::size_t colon = line.find(": ");
  if (colon == std::string_view::npos) return line;
  std::string_view name = line.substr(0, colon);
  std::size_t version = name.rfind(' ');
  if (version == std::string_view::npos || !name.substr(0, version).ends_with("Ghostscript")) return line;
  std::string_view number = name.substr(version + 1);
  if (number.empty() || number.find_first_not_of("0123456789.") != std::string_view::npos) return line;
  return line.substr(colon + 2);
}

// Ghostscript's fixed texts, at the start of a note or a line of its own, that tell of content lost or repaired on
// the way although they are only warnings.
constexpr std::string_view kLossNotes[] = {
    "warning: ignoring zlib error:",  // a compressed stream's data is damaged; the rest of the stream is dropped
    "Warning: cannot process embedded stream for font object",  // an embedded font replaced by another
    "Missing glyph CID=",             // a glyph that the font lacks is left out
};

// Parts of the entries that Ghostscript lists under its warnings' heading, texts of its own table, that say what it
// drew is not what the document holds.
constexpr std::string_view kLossEntries[] = {
    "zlib", "lacks endstream", "cannot process embedded stream", "XrefStm", "file was repaired", "glyph",
};

bool IsLossNote(std::string_view text) {
  for (std::string_view note : kLossNotes) {
    if (text.starts_with(note)) return true;
  }
  // "The font '<name>' misses the glyph '<name>' . Continue skipping the glyph."
  return text.starts_with("The font '") && text.ends_with("' . Continue skipping the glyph.");
}

bool IsLossEntry(std::string_view entry) {
  for (std::string_view part : kLossEntries) {
    if (entry.find(part) != std::string_view::npos) return true;
  }
  return false;
}

LineKind KindOfNote(std::string_view line) {
  std::string_view text = WithoutProgramName(NoteText(line));
  std::string_view error = ErrorName(text);
  if (error == "ioerror") return LineKind::kWriteError;
  if (!error.empty()) return LineKind::kDocumentError;
  if (StartsWithWord(text, "Error") || StartsWithWord(text, "ERROR") || text.starts_with("Unrecoverable error")) {
    return LineKind::kDocumentError;
  }
  // The line that Ghostscript puts under a warning whose content it could not draw as the document has it.
  if (text == "Output may be incorrect.") return LineKind::kDocumentError;
  return IsLossNote(text) ? LineKind::kDocumentError : LineKind::kOther;
}

// Reads the messages line by line and keeps the lines of the kind asked for, joined by line ends.
std::string LinesOfKind(std::string_view messages, LineKind wanted) {
  enum class List { kNone, kErrors, kWarnings } list = List::kNone;
  bool inProducer = false;
  std::string lines;
  std::size_t start = 0;
  while (start < messages.size()) {
    std::size_t end = messages.find('\n', start);
    if (end == std::string_view::npos) end = messages.size();
    std::string_view line = messages.substr(start, end - start);
    start = end + 1;
    LineKind kind = LineKind::kOther;
    if (inProducer || NoteText(line).starts_with(">>>> ")) {
      // The producer of a repaired file, "   **** >>>> <producer> <<<<", is the document's text, and may run over
      // several lines until its closing marks.
      inProducer = !line.ends_with(" <<<<");
    } else if (line.starts_with('\t')) {
      // Ghostscript lists what it met under a heading, one entry of its own table a line, each led by a tab.
      if (list == List::kErrors || (list == List::kWarnings && IsLossEntry(line))) kind = LineKind::kDocumentError;
    } else {
      list = line.starts_with("The following errors were encountered")     ? List::kErrors
             : line.starts_with("The following warnings were encountered") ? List::kWarnings
                                                                          : List::kNone;
      kind = KindOfNote(line);
    }
    if (kind != wanted) continue;
    if (!lines.empty()) lines += '\n';
    lines += line;
  }
  return lines;
}

}  // namespace

std::string DocumentErrorLines(std::string_view messages) { return LinesOfKind(messages, LineKind::kDocumentError); }

bool ReportsDocumentError(std::string_view messages) { return !DocumentErrorLines(messages).empty(); }

std::string WriteErrorLines(std::string_view messages) { return LinesOfKind(messages, LineKind::kWriteError); }

}  // namespace zuvola::pdftool

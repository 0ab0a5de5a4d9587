#include "pdftool/ghostscript_messages.h"

#include <algorithm>

namespace zuvola::pdftool {
namespace {

// Ghostscript repeats text of the document in its messages: the names of the fonts that it loads, the producer of a
// file that it had to repair. Only the forms of its own messages may therefore decide, each recognised by how the
// line begins, never by a word anywhere in it; a line of any other form counts for nothing, whatever words it holds.
enum class LineKind { kOther, kDocumentError, kWriteError, kNoPages };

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
  // The program's name is a word or two ("GPL Ghostscript"), never text that merely ends so.
  if (name.substr(0, version).find(' ') != name.substr(0, version).rfind(' ')) return line;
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

// The entries that Ghostscript lists under its warnings' heading, texts of its own table, that are known to leave
// what it draws as the document has it: a cross-reference table that it repaired, and graphics states saved and
// restored out of balance, which every reader sets right the same way, and a key length in an encryption dictionary
// whose algorithm takes none (Ghostscript 10.05 notes it on documents that it decrypts whole). Any other entry may mean content that it left
// out (an image that it could not decode, a pattern, an annotation's appearance, the document's trailer with its
// bookmarks), including entries that later versions add: a list of the harmful ones would miss those.
constexpr std::string_view kHarmlessEntries[] = {
    "incorrect xref size", "xref entry not valid format", "xref entry not exactly 20 bytes",
    "encountered more Q than q", "encountered more q than Q",
    "/Length present in Encryption dictionary and /V is neither 2 nor 3",
};

bool IsLossNote(std::string_view text) {
  for (std::string_view note : kLossNotes) {
    if (text.starts_with(note)) return true;
  }
  // "The font '<name>' misses the glyph '<name>' . Continue skipping the glyph."
  return text.starts_with("The font '") && text.ends_with("' . Continue skipping the glyph.");
}

bool IsHarmlessEntry(std::string_view entry) {
  entry = Trimmed(entry);
  while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\r')) entry.remove_suffix(1);
  for (std::string_view harmless : kHarmlessEntries) {
    if (entry == harmless) return true;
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
  // The decoder of JBIG2 images reports an image that it could not decode, which is then left out of the page.
  if (text.starts_with("jbig2dec FATAL ERROR")) return LineKind::kDocumentError;
  if (text.starts_with("No pages will be processed")) return LineKind::kNoPages;
  return IsLossNote(text) ? LineKind::kDocumentError : LineKind::kOther;
}

// A line is classified by its first kMaxLine bytes, and kept in a message by its first kMaxKeptLine; at most
// kMaxKeptLines lines of each kind are kept, which is more than Ghostscript's lists and notes ever hold.
constexpr std::size_t kMaxLine = 4096, kMaxKeptLine = 512, kMaxKeptLines = 64;
// The bytes kept of the beginning and of the end of everything Ghostscript wrote.
constexpr std::size_t kExcerptPart = 8192;

}  // namespace

void GhostscriptMessages::Add(std::string_view part) {
  std::string_view excerpt = part;
  if (head_.size() < kExcerptPart) {
    std::size_t taken = std::min(excerpt.size(), kExcerptPart - head_.size());
    head_.append(excerpt.substr(0, taken));
    excerpt.remove_prefix(taken);
  }
  // The tail follows the head: it holds the latest bytes that the head does not.
  for (char byte : excerpt) {
    if (tail_.size() < kExcerptPart) {
      tail_ += byte;
    } else {
      tail_[tailStart_] = byte;
      tailStart_ = (tailStart_ + 1) % kExcerptPart;
    }
  }
  total_ += part.size();
  while (!part.empty()) {
    std::size_t end = part.find('\n');
    std::string_view piece = part.substr(0, end);
    if (partial_.size() < kMaxLine) partial_.append(piece.substr(0, kMaxLine - partial_.size()));
    if (end == std::string_view::npos) break;
    Line(partial_);
    partial_.clear();
    part.remove_prefix(end + 1);
  }
}

void GhostscriptMessages::Finish() {
  if (!partial_.empty()) Line(partial_);
  partial_.clear();
}

std::string GhostscriptMessages::Excerpt() const {
  std::string tail = tail_.substr(tailStart_) + tail_.substr(0, tailStart_);
  if (total_ <= head_.size() + tail.size()) return head_ + tail;
  return head_ + "\n…\n" + tail;
}

void GhostscriptMessages::Line(std::string_view line) {
  LineKind kind = LineKind::kOther;
  if (inProducer_ || NoteText(line).starts_with(">>>> ")) {
    // The producer of a repaired file, "   **** >>>> <producer> <<<<", is the document's text, and may run over
    // several lines until its closing marks.
    inProducer_ = !line.ends_with(" <<<<");
  } else if (line.starts_with('\t')) {
    // Ghostscript lists what it met under a heading, one entry of its own table a line, each led by a tab. Every
    // error counts, and every warning not known to be harmless.
    if (list_ == List::kErrors || (list_ == List::kWarnings && !IsHarmlessEntry(line))) {
      kind = LineKind::kDocumentError;
    }
  } else {
    list_ = line.starts_with("The following errors were encountered")     ? List::kErrors
            : line.starts_with("The following warnings were encountered") ? List::kWarnings
                                                                          : List::kNone;
    kind = KindOfNote(line);
  }
  if (kind == LineKind::kDocumentError) Keep(documentErrors_, line);
  if (kind == LineKind::kWriteError) Keep(writeErrors_, line);
  if (kind == LineKind::kNoPages) noPages_ = true;
}

void GhostscriptMessages::Keep(std::vector<std::string>& lines, std::string_view line) {
  line = line.substr(0, kMaxKeptLine);
  if (lines.size() >= kMaxKeptLines || std::find(lines.begin(), lines.end(), line) != lines.end()) return;
  lines.emplace_back(line);
}

std::string GhostscriptMessages::Joined(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) {
    if (!joined.empty()) joined += '\n';
    joined += line;
  }
  return joined;
}

namespace {

GhostscriptMessages ReadWhole(std::string_view messages) {
  GhostscriptMessages read;
  read.Add(messages);
  read.Finish();
  return read;
}

}  // namespace

std::string DocumentErrorLines(std::string_view messages) { return ReadWhole(messages).DocumentErrors(); }

bool ReportsDocumentError(std::string_view messages) { return !DocumentErrorLines(messages).empty(); }

std::string WriteErrorLines(std::string_view messages) { return ReadWhole(messages).WriteErrors(); }

}  // namespace zuvola::pdftool

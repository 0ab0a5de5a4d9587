// Reading Ghostscript's messages about the document it was given.
#pragma once

#include <string>
#include <string_view>

namespace zuvola::pdftool {

// Only the forms of Ghostscript's own messages count: its error lines ("Error: /<error> in <operator>", "... ERROR:
// <error> (<code>) on closing <device> device."), its notes led by asterisks whose first word is "Error", the fixed
// texts of its warnings, and the entries of its own lists. A line that repeats text of the document (a font being
// loaded, the producer of a repaired file) counts for nothing, whatever words it holds.

// The lines of Ghostscript's messages that report an error in the document, or a warning that content was lost or
// repaired on the way (damaged compressed streams, a repaired cross-reference table, missing glyphs), joined by line
// ends; "" when there are none. Ghostscript's exit code stays 0 for all of them, and its file may then lack part of
// the document's content. Its other warnings are not errors.
std::string DocumentErrorLines(std::string_view messages);

// True when DocumentErrorLines finds any line.
bool ReportsDocumentError(std::string_view messages);

// The lines of Ghostscript's messages that report an I/O error (its error "ioerror"), joined by line ends; "" when
// there are none. Ghostscript reports so when it cannot write its output or its scratch files in the temporary folder
// (a full disk among the causes), whatever its exit code; that is no fault of the document, and such lines are never
// among DocumentErrorLines, though the pages it could not write then show as pages it could not draw.
std::string WriteErrorLines(std::string_view messages);

}  // namespace zuvola::pdftool

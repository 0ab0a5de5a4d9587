// The document's own text that Ghostscript repeats in its messages.
#pragma once

class QPDF;

namespace zuvola::pdftool {

// True when a name anywhere in the document (a key or value of its objects, or a name in the content of its pages,
// forms, patterns and glyphs) or a string of its information dictionary holds a line break. Ghostscript prints such
// text as it is when it talks (the name of each font it loads, the producer of a repaired file), so that a line
// break in it starts a line that no reader of the messages could tell from Ghostscript's own; it is then told to be
// quiet. Without line breaks, each such text stays inside a line that Ghostscript began, and the line's start says
// whose it is.
bool HoldsLineBreaksThatGhostscriptWouldPrint(QPDF& pdf);

}  // namespace zuvola::pdftool

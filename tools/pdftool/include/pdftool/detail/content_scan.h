// Reading a page's content stream for what it draws, without building an object for each of its operands.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace zuvola::pdftool::detail {

// What a content stream does that the content check counts.
enum class ContentEvent {
  kDraw,         // "/Name Do": the resource named draws (an image or a form)
  kFont,         // "/Name size Tf": the text that follows is shown in the font named
  kInlineImage,  // "BI ... ID data EI": a picture held in the content itself
};

// Calls `seen` for each of those operators in the content, with the name of its resource (without its "/", and with
// "#xx" escapes undone) or "" for an inline image. Strings, comments, dictionaries and inline image data are skipped
// as a reader skips them, so that text that merely reads "/Im0 Do" is never taken for a picture.
void ScanContent(std::string_view content, const std::function<void(ContentEvent, std::string_view)>& seen);

// What a page or form uses, summed over the forms that it draws.
struct ContentUse {
  int images = 0;
  int maskedImages = 0;
  std::set<std::string> unicodeFonts;  // the fonts with a Unicode map, by name without a subset's prefix
};

}  // namespace zuvola::pdftool::detail

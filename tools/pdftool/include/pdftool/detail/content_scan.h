// Reading a page's content stream for what it draws, without building an object for each of its operands.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace zuvola::pdftool::detail {

// What a content stream does that the content check counts.
enum class ContentEvent {
  kDraw,         // "/Name Do": the resource named draws (an image or a form)
  kFont,         // "/Name size Tf": the text that follows is shown in the font named
  kInlineImage,  // "BI ... ID data EI": a picture held in the content itself
  kText,         // "Tj", "TJ", "'" or '"': one of the strings that the operator shows, as its bytes
  kSave,         // "q": the graphics state, with the font, is saved
  kRestore,      // "Q": and restored
};

// Calls `seen` for each of those operators in the content, with the name of its resource (without its "/", and with
// "#xx" escapes undone), a shown string's bytes (escapes undone), or "" for the others. Strings, comments, dictionaries and inline image data are skipped
// as a reader skips them, so that text that merely reads "/Im0 Do" is never taken for a picture.
void ScanContent(std::string_view content, const std::function<void(ContentEvent, std::string_view)>& seen);

// The bytes of the hexadecimal string ("<48 65 6C>") whose "<" is at `at`, which is moved past its closing ">";
// white space between the digits is passed over and a last odd digit is followed by 0.
std::string ReadHexString(std::string_view text, std::size_t& at);

// What a page or form uses, summed over the forms that it draws.
struct ContentUse {
  int images = 0;
  int maskedImages = 0;
  std::set<std::string> unicodeFonts;  // the fonts with a Unicode map, by name without a subset's prefix
  std::map<char32_t, int> characters;  // the characters of the text shown whose Unicode values a reader can tell
};

}  // namespace zuvola::pdftool::detail

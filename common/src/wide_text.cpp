#include "common/wide_text.h"

#include <vector>

#include "xcgui.h"

namespace zuvola {

std::u16string AnsiToWide(const std::string& text) {
  int units = XC_AnsiToUnicode(text.c_str(), -1, nullptr, 0);
  if (units <= 0) return std::u16string();
  // The array holds the terminator too; c_str() of the result points at the text the kit's functions take.
  std::u16string wide(static_cast<std::size_t>(units), u'\0');
  XC_AnsiToUnicode(text.c_str(), -1, wide.data(), units);
  wide.resize(static_cast<std::size_t>(units) - 1);
  return wide;
}

std::string WideToAnsi(const char16_t* text) {
  if (text == nullptr) return std::string();
  int bytes = XC_UnicodeToAnsi(text, -1, nullptr, 0);
  if (bytes <= 0) return std::string();
  std::string buffer(static_cast<std::size_t>(bytes), ' ');
  XC_UnicodeToAnsi(text, -1, buffer.data(), bytes);
  return std::string(buffer.c_str());
}

std::string RichEditText(HELE edit) {
  int length = XRichEdit_GetTextLength(edit);
  if (length <= 0) return std::string();
  // The kit counts its buffer in UTF-16 units, the terminating zero among them.
  std::vector<char16_t> buffer(static_cast<std::size_t>(length) + 1, u'\0');
  XRichEdit_GetText(edit, buffer.data(), length + 1);
  return WideToAnsi(buffer.data());
}

}  // namespace zuvola

// The text conversions at the edge of the window kit: program text (UTF-8) to the kit's UTF-16 and back.
#pragma once

#include <string>

#include "xcgui.h"

namespace zuvola {

// The program text as UTF-16 followed by one zero unit, converted by the kit. An empty text gives just the zero;
// a text the kit cannot convert gives an empty result.
std::u16string AnsiToWide(const std::string& text);

// A UTF-16 text (up to its first zero unit) as program text, converted by the kit; nullptr gives "".
std::string WideToAnsi(const char16_t* text);

// The whole text of a rich edit as program text; "" for an empty edit or a handle that names none.
std::string RichEditText(HELE edit);

}  // namespace zuvola

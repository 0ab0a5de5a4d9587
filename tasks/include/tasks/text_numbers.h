// Reading numbers out of texts that other components hand over (cells, MediaInfo's values).
#pragma once

#include <cstdint>
#include <string_view>

namespace zuvola {

// The decimal integer at the start of text: an optional sign, then digits. A text without one, the empty text
// included, gives 0; a value beyond the 64-bit range is held at its limit.
std::int64_t LeadingInteger(std::string_view text);

}  // namespace zuvola

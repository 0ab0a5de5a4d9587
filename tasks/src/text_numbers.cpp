/*
 * Reads the integer that starts a text: an optional sign, then digits up to the first other
 * character; a text with no leading digits gives 0.
 */
#include "tasks/text_numbers.h"

#include <limits>

namespace zuvola {

std::int64_t LeadingInteger(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    int digit = text[i] - '0';
    // Tested before multiplying, so a value past the int64 maximum stops at that maximum, or its
    // negation, instead of overflowing.
    if (value > (kLimit - digit) / 10) {
      value = kLimit;
      break;
    }
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

}  // namespace zuvola

/*
 * Maps between table entries, texts and button ids. A failed lookup gives nullopt, -1 or an empty
 * string.
 */
#include "tasks/detail/option_tables.h"

namespace zuvola::detail {

std::optional<std::string> TextOfEntry(std::span<const char* const> table, int entry) {
  // A negative entry or one past the end gives nullopt rather than reading outside the table.
  if (entry < 0 || static_cast<std::size_t>(entry) >= table.size()) return std::nullopt;
  return std::string(table[static_cast<std::size_t>(entry)]);
}

int EntryOfText(std::span<const char* const> table, std::string_view text) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Matching is exact and case-sensitive, and the first equal entry wins.
    if (text == table[i]) return static_cast<int>(i);
  }
  return -1;
}

int EntryOfResolution(const TextPair& resolution) {
  for (std::size_t i = 0; i < std::size(kVideoResolutions); ++i) {
    // Both texts must match exactly: "720" and "480" match such an entry, " 720" does not.
    if (resolution.width == kVideoResolutions[i].width && resolution.height == kVideoResolutions[i].height) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string TextOfButton(std::span<const ButtonChoice> choices, int buttonId) {
  for (const ButtonChoice& choice : choices) {
    if (choice.buttonId == buttonId) return choice.text;
  }
  return std::string();
}

int ButtonOfText(std::span<const ButtonChoice> choices, std::string_view text) {
  for (const ButtonChoice& choice : choices) {
    if (text == choice.text) return choice.buttonId;
  }
  return -1;
}

}  // namespace zuvola::detail

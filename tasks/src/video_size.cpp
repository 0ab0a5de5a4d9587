#include "tasks/video_size.h"

#include <charconv>
#include <optional>

namespace zuvola {
namespace {

// The even number nearest below the text's value, when the text is digits only and that number is at least 2.
std::optional<int> EvenSizeOf(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  value -= value % 2;
  if (value < 2) return std::nullopt;
  return value;
}

}  // namespace

TextPair VideoTargetSize(const VideoSettings& settings) {
  std::optional<int> width = EvenSizeOf(settings.customSize.width);
  std::optional<int> height = EvenSizeOf(settings.customSize.height);
  if (!width || !height) return settings.resolution;
  return {std::to_string(*width), std::to_string(*height)};
}

std::string VideoOutputPixels(const VideoSettings& settings) {
  TextPair size = VideoTargetSize(settings);
  return size.width + "X" + size.height;
}

}  // namespace zuvola

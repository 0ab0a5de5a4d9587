#include "cell_texts.h"

#include <algorithm>

namespace zuvola::kit {
namespace {

// Below this size the buffer is never packed: a few kilobytes of slack cost less than copying them around.
constexpr std::size_t kPackingFloor = 4096;

}  // namespace

std::uint32_t CellTexts::AddCells(std::uint32_t count) {
  const auto first = static_cast<std::uint32_t>(spans_.size());
  spans_.resize(spans_.size() + count);
  return first;
}

std::uint32_t CellTexts::MoveCells(std::uint32_t from, std::uint32_t moved, std::uint32_t count) {
  const std::uint32_t first = AddCells(std::max(count, moved));
  for (std::uint32_t i = 0; i < moved; ++i) {
    spans_[first + i] = spans_[from + i];
    spans_[from + i] = Span{};
  }
  return first;
}

void CellTexts::Write(std::uint32_t cell, std::u16string_view text) {
  Span& span = spans_[cell];
  const auto length = static_cast<std::uint32_t>(text.size());
  inUse_ = inUse_ - span.length + length;
  if (length > span.length) {
    span.offset = static_cast<std::uint32_t>(text_.size());
    text_.resize(text_.size() + length);
  }
  std::copy(text.begin(), text.end(), text_.begin() + span.offset);
  span.length = length;
  if (text_.size() > std::max(kPackingFloor, 2 * inUse_)) Compact();
}

std::u16string_view CellTexts::Read(std::uint32_t cell) const {
  const Span& span = spans_[cell];
  return std::u16string_view(text_.data() + span.offset, span.length);
}

void CellTexts::Clear() {
  text_.clear();
  spans_.clear();
  inUse_ = 0;
}

void CellTexts::Compact() {
  // Every cell's text is copied in cell order into a fresh buffer with room for as much again, so the next
  // packing is as far off as the text in use is long.
  std::vector<char16_t> packed;
  packed.reserve(std::max(kPackingFloor, 2 * inUse_));
  for (Span& span : spans_) {
    const auto offset = static_cast<std::uint32_t>(packed.size());
    packed.insert(packed.end(), text_.begin() + span.offset, text_.begin() + span.offset + span.length);
    span.offset = offset;
  }
  text_.swap(packed);
}

}  // namespace zuvola::kit

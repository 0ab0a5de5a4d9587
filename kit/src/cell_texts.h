// The texts of an adapter's cells in one shared buffer, each cell a span of it, so that filling ten thousand rows
// allocates nothing per cell and emptying the adapter keeps the room for the next fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zuvola::kit {

class CellTexts {
 public:
  // Appends count empty cells and gives the index of the first.
  std::uint32_t AddCells(std::uint32_t count);
  // Appends count empty cells, moves the first `moved` cells from `from` into them and gives the index of the first.
  // The cells left behind are emptied, so their text counts as space to win back.
  std::uint32_t MoveCells(std::uint32_t from, std::uint32_t moved, std::uint32_t count);

  // A text no longer than the cell's last one keeps its place; a longer one goes to the end of the buffer. When
  // the space that no cell uses any more outweighs the space in use, the buffer is packed again.
  void Write(std::uint32_t cell, std::u16string_view text);
  // Valid until the next Write.
  std::u16string_view Read(std::uint32_t cell) const;
  void Clear();

  // The units the buffer has room for, in use or not: what it costs in memory. For the tests and benchmarks.
  std::size_t BufferCapacity() const { return text_.capacity(); }
  std::size_t TextInUse() const { return inUse_; }

 private:
  struct Span {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };
  void Compact();

  std::vector<char16_t> text_;
  std::vector<Span> spans_;
  std::size_t inUse_ = 0;  // the sum of the spans' lengths
};

}  // namespace zuvola::kit

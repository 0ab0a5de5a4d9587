// The shared text buffer behind a tree adapter's cells: texts read back as written, however often and in whatever
// order cells change length, and the buffer stays in proportion to the text in use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cell_texts.h"

namespace zuvola::kit {
namespace {

std::u16string Text(char16_t letter, std::size_t length) { return std::u16string(length, letter); }

TEST(KitCellTexts, ACellRewrittenWithAlternatingLengthsKeepsTheBufferBounded) {
  // A list of 200 rows of 4 cells, as a batch's list, whose progress cell in one row is rewritten many times.
  CellTexts cells;
  const std::uint32_t first = cells.AddCells(800);
  for (std::uint32_t cell = 0; cell < 800; ++cell) cells.Write(first + cell, Text(u'a' + cell % 26, 20));
  const std::uint32_t progress = first + 401;
  std::size_t largest = 0;
  for (int i = 0; i < 100000; ++i) {
    // Lengths of 1 to 60: every third write is longer than the one before it.
    cells.Write(progress, Text(u'0' + i % 10, 1 + (i * 7) % 60));
    largest = std::max(largest, cells.BufferCapacity());
  }
  // The text in use is about 16,000 units; without packing the buffer would have grown by about 1,300,000.
  EXPECT_LE(largest, 4 * (800 * 20 + 60) + 4096);
  for (std::uint32_t cell = 0; cell < 800; ++cell) {
    if (first + cell == progress) continue;
    ASSERT_EQ(cells.Read(first + cell), Text(u'a' + cell % 26, 20)) << "cell " << cell;
  }
  EXPECT_EQ(cells.Read(progress), Text(u'0' + 99999 % 10, 1 + (99999 * 7) % 60));
}

TEST(KitCellTexts, TextsReadBackAcrossShrinkingGrowingMovingAndClearing) {
  CellTexts cells;
  const std::uint32_t row = cells.AddCells(3);
  struct Step {
    std::uint32_t cell;
    std::u16string text;
  } steps[] = {{0, u"视频1.mp4"}, {1, u"等待压缩"}, {1, u"正在压缩 12%"}, {1, u"完成"}, {2, u""}, {0, u"a"},
               {2, u"720X480"}};
  std::vector<std::u16string> expected(3);
  for (const Step& step : steps) {
    cells.Write(row + step.cell, step.text);
    expected[step.cell] = step.text;
    for (std::uint32_t cell = 0; cell < 3; ++cell) ASSERT_EQ(cells.Read(row + cell), expected[cell]);
  }
  EXPECT_EQ(cells.TextInUse(), 1u + 2u + 7u);

  // A row that gains a column moves its cells: they keep their texts and the old ones are empty.
  const std::uint32_t moved = cells.MoveCells(row, 3, 4);
  for (std::uint32_t cell = 0; cell < 3; ++cell) {
    EXPECT_EQ(cells.Read(moved + cell), expected[cell]);
    EXPECT_EQ(cells.Read(row + cell), u"");
  }
  EXPECT_EQ(cells.Read(moved + 3), u"");
  EXPECT_EQ(cells.TextInUse(), 10u);

  cells.Clear();
  EXPECT_EQ(cells.TextInUse(), 0u);
  EXPECT_EQ(cells.Read(cells.AddCells(1)), u"");
}

}  // namespace
}  // namespace zuvola::kit

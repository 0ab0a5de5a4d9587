// A frameless window's grips and its geometry while one of them is dragged.
#include <gtest/gtest.h>

#include "resize_geometry.h"

namespace zuvola::kit {
namespace {

// Every case starts from a 1300x800 window at (100,50) with a 1200x700 minimum. For example,
// moving the left edge 500 inwards would leave a width of 800. The width is held at 1200 instead,
// and the left edge goes to 100+1300-1200=200, so the right edge stays at 1400.
TEST(KitResizeGeometry, TheDraggedEdgesMoveWithinTheSizeLimitsAndTheOthersStay) {
  const QRect start(100, 50, 1300, 800);
  const QSize minimum(1200, 700), maximum(1 << 24, 1 << 24);
  struct Case {
    const char* name;
    Qt::Edges edges;
    QPoint delta;
    QRect expected;
  } cases[] = {
      {"bottom-right corner outwards", Qt::RightEdge | Qt::BottomEdge, {150, 100}, {100, 50, 1450, 900}},
      {"bottom-right corner inwards: stops at the minimum", Qt::RightEdge | Qt::BottomEdge, {-400, -300},
       {100, 50, 1200, 700}},
      {"left edge inwards: the right edge stays", Qt::Edges(Qt::LeftEdge), {60, 40}, {160, 50, 1240, 800}},
      {"left edge past the minimum: the right edge still stays", Qt::Edges(Qt::LeftEdge), {500, 0},
       {200, 50, 1200, 800}},
      {"top-left corner outwards", Qt::LeftEdge | Qt::TopEdge, {-30, -20}, {70, 30, 1330, 820}},
      {"top edge: the width is not touched", Qt::Edges(Qt::TopEdge), {25, -10}, {100, 40, 1300, 810}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ResizedGeometry(start, c.edges, c.delta, minimum, maximum), c.expected);
  }
  // A right-edge drag of 500 would make the width 1800, but the maximum of 1500 caps it.
  EXPECT_EQ(ResizedGeometry(start, Qt::Edges(Qt::RightEdge), {500, 0}, minimum, QSize(1500, 900)).width(), 1500);
}

TEST(KitResizeGeometry, GripsLineTheEdgesAndTakeTheCorners) {
  const QSize window(1200, 700);
  // With a thickness of 5, each corner grip is a 10x10 square at its corner (1200-10=1190). Each
  // edge grip is 5 wide and runs between the corner grips, so the right grip starts at y=10 and is
  // 700-2*10=680 long.
  EXPECT_EQ(GripRect(Qt::RightEdge | Qt::BottomEdge, window, 5), QRect(1190, 690, 10, 10));
  EXPECT_EQ(GripRect(Qt::LeftEdge | Qt::TopEdge, window, 5), QRect(0, 0, 10, 10));
  EXPECT_EQ(GripRect(Qt::Edges(Qt::RightEdge), window, 5), QRect(1195, 10, 5, 680));
  EXPECT_EQ(GripRect(Qt::Edges(Qt::BottomEdge), window, 5), QRect(10, 695, 1180, 5));
}

}  // namespace
}  // namespace zuvola::kit

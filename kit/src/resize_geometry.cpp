/*
 * Computes, as pure geometry with no state, where a frameless window's resize grips lie and what
 * its rectangle becomes while one of them is dragged.
 */
#include "resize_geometry.h"

#include <algorithm>

namespace zuvola::kit {

QRect GripRect(Qt::Edges edges, QSize window, int border) {
  const int corner = 2 * border;
  const bool left = edges.testFlag(Qt::LeftEdge), right = edges.testFlag(Qt::RightEdge);
  const bool top = edges.testFlag(Qt::TopEdge), bottom = edges.testFlag(Qt::BottomEdge);
  if ((left || right) && (top || bottom)) {
    // For example, with border 4 in a 200×100 window, the bottom-right corner is QRect(192, 92, 8,
    // 8).
    return QRect(left ? 0 : window.width() - corner, top ? 0 : window.height() - corner, corner, corner);
  }
  if (left || right) {
    // Side strips run between the two corner squares and shrink to zero height in a window too
    // small to hold both.
    return QRect(left ? 0 : window.width() - border, corner, border, std::max(0, window.height() - 2 * corner));
  }
  // When neither left nor right is set, the strip is a top or bottom one; with no edges at all it
  // is the bottom strip.
  return QRect(corner, top ? 0 : window.height() - border, std::max(0, window.width() - 2 * corner), border);
}

QRect ResizedGeometry(const QRect& start, Qt::Edges edges, QPoint delta, QSize minimum, QSize maximum) {
  // Along each axis the dragged edge moves, bounded so that the length stays within the limits; the other stays.
  auto along = [](int low, int high, bool lowDragged, bool highDragged, int move, int least, int most) {
    const int length = high - low;
    if (highDragged) high = low + std::clamp(length + move, least, most);
    // For example, with width 300, the left edge dragged by +50 and a minimum of 280, left becomes
    // right − 280, so the edge stops at the limit.
    if (lowDragged) low = high - std::clamp(length - move, least, most);
    return std::pair{low, high};
  };
  auto [left, right] = along(start.left(), start.left() + start.width(), edges.testFlag(Qt::LeftEdge),
                             edges.testFlag(Qt::RightEdge), delta.x(), minimum.width(), maximum.width());
  auto [top, bottom] = along(start.top(), start.top() + start.height(), edges.testFlag(Qt::TopEdge),
                             edges.testFlag(Qt::BottomEdge), delta.y(), minimum.height(), maximum.height());
  return QRect(left, top, right - left, bottom - top);
}

}  // namespace zuvola::kit

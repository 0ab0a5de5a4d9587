// Where a frameless window's resize grips lie, and the window's geometry while one of them is dragged.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace zuvola::kit {

// The strip along an edge (one edge given), or the square at a corner (two edges), inside a window of the given
// size; strips are border pixels wide and corners twice that, so a corner is easy to take.
QRect GripRect(Qt::Edges edges, QSize window, int border);

// The window's geometry after its edges were dragged by delta from start: the size stays within minimum and
// maximum, and the edges not dragged stay where they were.
QRect ResizedGeometry(const QRect& start, Qt::Edges edges, QPoint delta, QSize minimum, QSize maximum);

}  // namespace zuvola::kit

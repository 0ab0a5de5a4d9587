/*
 * Implements the resize strips of frameless windows. A ResizeGrip first asks the platform to run
 * the resize; when that fails, it tracks the drag itself, sizing the window from the geometry and
 * cursor position recorded at the press. WindowEdges creates the eight grips once as children of
 * the window, and Update shows, places and raises them or hides them all.
 */
#include "window_edges.h"

#include <QMouseEvent>
#include <QWindow>

#include "resize_geometry.h"

namespace zuvola::kit {
namespace {

// A corner gets a diagonal cursor: top-left and bottom-right share one slant, the other two
// corners the other. A single edge gets a horizontal or vertical cursor.
Qt::CursorShape CursorFor(Qt::Edges edges) {
  const bool horizontal = edges.testAnyFlags(Qt::LeftEdge | Qt::RightEdge);
  const bool vertical = edges.testAnyFlags(Qt::TopEdge | Qt::BottomEdge);
  if (horizontal && vertical) {
    const bool falling = edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
    return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
  }
  return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

}  // namespace

ResizeGrip::ResizeGrip(QWidget* window, Qt::Edges edges) : QWidget(window), edges_(edges) {
  setCursor(CursorFor(edges));
}

void ResizeGrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  QWindow* system = window()->windowHandle();
  // When the system takes the drag, dragging_ stays false, so the move events that follow are
  // ignored.
  if (system != nullptr && system->startSystemResize(edges_)) return;
  dragging_ = true;
  pressedAt_ = event->globalPosition().toPoint();
  // Each move is measured from this press point and this starting geometry rather than step by
  // step, so small errors do not add up.
  startGeometry_ = window()->geometry();
}

void ResizeGrip::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  QWidget* top = window();
  // The window's own minimum and maximum sizes are passed along to bound the new geometry.
  top->setGeometry(ResizedGeometry(startGeometry_, edges_, event->globalPosition().toPoint() - pressedAt_,
                                   top->minimumSize(), top->maximumSize()));
}

void ResizeGrip::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing any other button leaves the drag running.
  if (event->button() == Qt::LeftButton) dragging_ = false;
}

WindowEdges::WindowEdges(QWidget* window) : window_(window) {
  for (Qt::Edges edges : {Qt::Edges(Qt::LeftEdge), Qt::Edges(Qt::RightEdge), Qt::Edges(Qt::TopEdge),
                          Qt::Edges(Qt::BottomEdge), Qt::LeftEdge | Qt::TopEdge, Qt::RightEdge | Qt::TopEdge,
                          Qt::LeftEdge | Qt::BottomEdge, Qt::RightEdge | Qt::BottomEdge}) {
    grips_.push_back(new ResizeGrip(window, edges));
  }
  Update();
}

void WindowEdges::Update() {
  // Only a window that was given a minimum size is meant to be resized: the others (the splash, the update window)
  // keep the size their layout gives them, and a grip would let the user drag them down to a few pixels.
  const QSize least = window_->minimumSize();
  const bool resizable = window_->windowFlags().testFlag(Qt::FramelessWindowHint) &&
                         (least.width() > 0 || least.height() > 0) && !window_->isMaximized() &&
                         !window_->isFullScreen();
  for (ResizeGrip* grip : grips_) {
    grip->setVisible(resizable);
    // Hidden grips keep their old geometry until the window becomes resizable again.
    if (!resizable) continue;
    grip->setGeometry(GripRect(grip->edges(), window_->size(), kBorder));
    // Raising keeps each grip above the client widget, which covers the whole view.
    grip->raise();
  }
}

}  // namespace zuvola::kit
